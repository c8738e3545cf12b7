import { create } from "zustand";

/**
 * What the editor pane offers to the rest of the window. Each operation addresses whatever
 * source editor and preview the pane shows at the time of the call, and does nothing when
 * there is none.
 */
export interface EditorOperations {
  /** Brings a 1-based line of the source editor into view and puts the caret there. */
  scrollToLine?: (line: number) => void;
  /** Brings the preview heading with this slug to the top of the preview. */
  scrollToSlug?: (slug: string) => void;
  /** Inserts text at the source editor's caret. */
  insertText?: (text: string) => void;
}

/** The registry's state: the registered operations and the two actions that replace them. */
export interface EditorBridgeState extends EditorOperations {
  /** Stores the three operations; one left out of `operations` is removed. */
  register: (operations: EditorOperations) => void;
  /** Removes all three operations. */
  clear: () => void;
}

// Every operation named, so that `clear` removes each one rather than leaving it untouched.
const NONE = {
  scrollToLine: undefined,
  scrollToSlug: undefined,
  insertText: undefined,
} satisfies Record<keyof EditorOperations, undefined>;

/**
 * The application-wide registry through which panels (outline, folder search, pasted images)
 * reach the editor pane. Callers test for an operation before calling it:
 * `useEditorBridge.getState().scrollToLine?.(12)`.
 */
export const useEditorBridge = create<EditorBridgeState>()((set) => ({
  ...NONE,
  register: (operations) =>
    // Only the three known members are taken over, so a caller's extra fields never replace
    // the actions.
    set({
      scrollToLine: operations.scrollToLine,
      scrollToSlug: operations.scrollToSlug,
      insertText: operations.insertText,
    }),
  clear: () => set(NONE),
}));
