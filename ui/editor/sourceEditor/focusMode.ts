import type { Extension } from "@codemirror/state";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

/**
 * Keeps the main caret vertically centred: after every change of the selection or the text, it
 * waits for the next display frame and scrolls the caret to the middle of the view. Several
 * changes within one frame scroll once. A failing scroll (say, the view went away) is ignored.
 */
export const caretCentring: Extension = ViewPlugin.fromClass(
  class {
    private frame: number | null = null;

    constructor(private readonly view: EditorView) {}

    update(update: ViewUpdate): void {
      if (!update.selectionSet && !update.docChanged) return;
      if (this.frame !== null) return;
      this.frame = requestAnimationFrame(() => {
        this.frame = null;
        try {
          const head = this.view.state.selection.main.head;
          this.view.dispatch({ effects: EditorView.scrollIntoView(head, { y: "center" }) });
        } catch {
          // Centring is a comfort; the edit itself has already happened.
        }
      });
    }

    destroy(): void {
      if (this.frame !== null) cancelAnimationFrame(this.frame);
      this.frame = null;
    }
  },
);
