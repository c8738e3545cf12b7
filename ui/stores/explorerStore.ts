import { create } from "zustand";
import { readDirTree, type TreeNode } from "../bridge";

/** The store's state: the open folder's tree, what is expanded, and the actions. */
export interface ExplorerState {
  /** The open folder's tree as the host listed it; null while no folder is open. */
  root: TreeNode | null;
  /** True while `openFolder` waits for the host. */
  loading: boolean;
  /** The host's text of the last failed open or refresh. For diagnosis only: no view shows it. */
  error: string | null;
  /** Expanded folders by path; a folder that is missing here is collapsed. */
  expanded: Record<string, boolean>;
  /**
   * Reads the folder at `path` and makes it the open folder with every folder collapsed.
   * Resolves true once it is shown; resolves false, changing nothing, when another
   * `openFolder` started in the meantime and so took its place. When the read fails, the
   * previous folder stays and the promise rejects with the host's error.
   */
  openFolder(path: string): Promise<boolean>;
  /**
   * Reads the open folder again and replaces the tree, keeping `expanded` as it is. Never
   * rejects: a failure only records `error` and keeps the old tree. Does nothing when no
   * folder is open.
   */
  refresh(): Promise<void>;
  /** Expands a collapsed folder and collapses an expanded one. */
  toggleExpanded(path: string): void;
  setExpanded(path: string, value: boolean): void;
  /** Forgets the open folder, its expanded folders and the last error. */
  closeFolder(): void;
}

// A host answer is applied only while it is still the newest request of its kind: an open
// that was overtaken by a later open must not replace that later folder, and a refresh must
// not bring back a folder that was opened or closed while it ran, nor undo a newer refresh.
let openSequence = 0;
let refreshSequence = 0;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The explorer store: the one open folder of the window and its tree. */
export const useExplorerStore = create<ExplorerState>()((set, get) => ({
  root: null,
  loading: false,
  error: null,
  expanded: {},

  openFolder: async (path) => {
    const sequence = ++openSequence;
    set({ loading: true, error: null });
    let root: TreeNode;
    try {
      root = await readDirTree(path);
    } catch (error) {
      if (sequence !== openSequence) return false;
      set({ loading: false, error: messageOf(error) });
      throw error;
    }
    if (sequence !== openSequence) return false;
    set({ root, loading: false, expanded: { [root.path]: true } });
    return true;
  },

  refresh: async () => {
    const current = get().root;
    if (!current) return;
    const openAtStart = openSequence;
    const sequence = ++refreshSequence;
    const stillCurrent = () =>
      openAtStart === openSequence && sequence === refreshSequence && get().root?.path === current.path;
    try {
      const root = await readDirTree(current.path);
      if (stillCurrent()) set({ root });
    } catch (error) {
      if (stillCurrent()) set({ error: messageOf(error) });
    }
  },

  toggleExpanded: (path) =>
    set((state) => ({ expanded: { ...state.expanded, [path]: state.expanded[path] !== true } })),

  setExpanded: (path, value) => set((state) => ({ expanded: { ...state.expanded, [path]: value } })),

  closeFolder: () => set({ root: null, expanded: {}, error: null }),
}));

/** Returns the store to its state at start and forgets every request in flight. For tests only. */
export function resetExplorerForTests(): void {
  openSequence++;
  refreshSequence++;
  useExplorerStore.setState(useExplorerStore.getInitialState(), true);
}
