import { useEffect } from "react";
import { isHosted, readTextFile } from "../bridge";
import { useDocumentStore, DEFAULT_VIEW_MODE, type DocumentRecord } from "../stores/documentStore";
import { useSettingsStore, type Session, type SessionTab, type ViewMode } from "../stores/settingsStore";
import { prepareRenderer } from "../preview/blocks/renderClient";
import { preloadEditorPane } from "../shell/LazyEditorPane";
import { fileNameOf } from "./paths";

/**
 * The open folder as the session sees it. The explorer provides it; without one the session
 * has no folder.
 */
export interface SessionFolder {
  /** The path of the open folder, or null when none is open. */
  getFolderPath(): string | null;
  /** Calls `listener` after every change of the open folder; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
  /** Opens `path` as the folder; a rejection means the folder stays closed. */
  openFolder(path: string): unknown;
}

/**
 * The session record of the given tabs: every document with a path, in tab order, with its
 * mode, and the active document's path (null when it is untitled or there is none).
 */
export function buildSession(
  documents: readonly DocumentRecord[],
  activeId: string | null,
  folderPath: string | null,
): Session {
  const tabs: SessionTab[] = [];
  let activePath: string | null = null;
  for (const record of documents) {
    if (record.path === null) continue;
    tabs.push({ path: record.path, mode: record.mode });
    if (record.id === activeId) activePath = record.path;
  }
  return { folderPath, tabs, activePath };
}

/**
 * A text that changes exactly when the folder, the active path or any tab's path, position
 * or mode changes, and never with the documents' texts.
 */
export function sessionSignature(session: Session): string {
  const tabs = session.tabs.map((tab) => `${tab.path}:${tab.mode}`).join(",");
  return `${session.folderPath ?? "null"}|${session.activePath ?? "null"}|${tabs}`;
}

// The settings file is written by hand and by older versions; anything unusable is left out
// rather than failing the whole restore.
function usableSession(stored: unknown): Session {
  const value = (typeof stored === "object" && stored !== null ? stored : {}) as Record<string, unknown>;
  const tabs: SessionTab[] = [];
  if (Array.isArray(value.tabs)) {
    for (const entry of value.tabs as unknown[]) {
      if (typeof entry !== "object" || entry === null) continue;
      const { path, mode } = entry as Record<string, unknown>;
      if (typeof path !== "string") continue;
      tabs.push({ path, mode: (typeof mode === "string" ? mode : DEFAULT_VIEW_MODE) as ViewMode });
    }
  }
  return {
    folderPath: typeof value.folderPath === "string" ? value.folderPath : null,
    tabs,
    activePath: typeof value.activePath === "string" ? value.activePath : null,
  };
}

/**
 * Reopens a saved session: the folder through `openFolder`, then each tab in order with its
 * mode, then activates the tab that was active (or leaves the last restored one active).
 * Anything that cannot be opened is skipped silently; nothing goes to the recent lists.
 */
export async function restoreSession(
  session: Session,
  openFolder?: (path: string) => unknown,
): Promise<void> {
  const { folderPath, tabs, activePath } = usableSession(session);
  if (tabs.length > 0) {
    // A document is coming: its editor's code and the renderer's load meanwhile, rather than
    // one after the other once its text is read.
    void preloadEditorPane().catch(() => {});
    prepareRenderer();
  }
  if (folderPath !== null && openFolder) {
    try {
      await openFolder(folderPath);
    } catch {
      // The explorer shows its no-folder state; a missing folder is not worth a message at start.
    }
  }
  let activeId: string | null = null;
  for (const tab of tabs) {
    let content: string;
    try {
      content = await readTextFile(tab.path);
    } catch {
      continue;
    }
    // The active tab's preview will ask for this text first: its rendering starts now, while
    // the window builds the editor.
    if (tab.path === activePath && tab.mode === "split") prepareRenderer(content);
    const store = useDocumentStore.getState();
    const id = store.openDocument(tab.path, fileNameOf(tab.path), content);
    store.setMode(id, tab.mode);
    if (tab.path === activePath) activeId = id;
  }
  if (activeId !== null) useDocumentStore.getState().setActive(activeId);
}

/**
 * Keeps the settings' session in step with the open tabs and folder. `setSession` (and so a
 * write of the settings file) runs only when the session's signature changes: typing never
 * writes, while opening, closing, reordering or switching tabs, changing a mode or opening a
 * folder does. Returns the function that stops it.
 */
export function startSessionSaving(folder?: SessionFolder): () => void {
  // Starting from what the file already holds means a restore that reproduced it exactly
  // writes nothing, while one that had to skip a tab corrects the file at once.
  let lastSignature: string | null = sessionSignature(usableSession(useSettingsStore.getState().session));

  const saveWhenChanged = () => {
    const { documents, activeId } = useDocumentStore.getState();
    const session = buildSession(documents, activeId, folder?.getFolderPath() ?? null);
    const signature = sessionSignature(session);
    if (signature === lastSignature) return;
    lastSignature = signature;
    useSettingsStore.getState().setSession(session);
  };

  saveWhenChanged();
  const stopDocuments = useDocumentStore.subscribe(saveWhenChanged);
  const stopFolder = folder?.subscribe(saveWhenChanged);
  return () => {
    stopDocuments();
    stopFolder?.();
  };
}

/** Calls `then` once the settings have been loaded; returns the function that stops waiting. */
function whenHydrated(then: () => void): () => void {
  if (useSettingsStore.getState().hydrated) {
    then();
    return () => {};
  }
  const unsubscribe = useSettingsStore.subscribe((state) => {
    if (!state.hydrated) return;
    unsubscribe();
    then();
  });
  return unsubscribe;
}

// The restore runs once per program start, however often the root mounts (StrictMode mounts
// twice); every start waits for that one restore before it saves.
let restoration: Promise<void> | null = null;

function restoredSignal(): { promise: Promise<void>; resolve: () => void } {
  let resolve: () => void = () => {};
  const promise = new Promise<void>((done) => (resolve = done));
  return { promise, resolve };
}
let restored = restoredSignal();

/**
 * Resolves once this program start's session restore has finished. Outside the native host,
 * where nothing is restored, it never resolves.
 */
export function sessionRestored(): Promise<void> {
  return restored.promise;
}

/**
 * Inside the native host only: once the settings have loaded, restores the saved session (once
 * per program start) and then keeps saving it. Outside the host it does nothing. Returns the
 * function that stops waiting and saving; a restore already running finishes on its own.
 */
export function startSession(folder?: SessionFolder): () => void {
  if (!isHosted()) return () => {};
  let stopped = false;
  let stopSaving: (() => void) | null = null;
  const stopWaiting = whenHydrated(() => {
    if (!restoration) {
      restoration = restoreSession(
        useSettingsStore.getState().session,
        folder && ((path) => folder.openFolder(path)),
      );
      void restoration.then(restored.resolve, restored.resolve);
    }
    void restoration.then(() => {
      if (!stopped) stopSaving = startSessionSaving(folder);
    });
  });
  return () => {
    stopped = true;
    stopWaiting();
    stopSaving?.();
  };
}

/**
 * Restores and saves the session while the calling view is mounted (see `startSession`).
 * `folder` must keep its identity across renders, or the saving restarts with every render.
 */
export function useSession(folder?: SessionFolder): void {
  useEffect(() => startSession(folder), [folder]);
}

/** Forgets that the session was restored, as at program start. For tests only. */
export function resetSessionForTests(): void {
  restoration = null;
  restored = restoredSignal();
}
