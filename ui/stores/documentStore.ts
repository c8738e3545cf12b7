import { create } from "zustand";
import type { ViewMode } from "./settingsStore";
import { flushPendingEdits } from "./pendingEdits";

export type { ViewMode } from "./settingsStore";

/** One open document, shown as one tab. Records are values: a change makes a new record. */
export interface DocumentRecord {
  /** Unique for the lifetime of the program; never persisted. */
  readonly id: string;
  /** Absolute path on disk; null while the document has never been saved. */
  readonly path: string | null;
  /** The name shown on the tab. */
  readonly name: string;
  /** The current text. */
  readonly content: string;
  /** The text last read from or written to disk; UNSAVED_CONTENT for a new document. */
  readonly savedContent: string;
  readonly mode: ViewMode;
}

/**
 * The `savedContent` of a document that was never saved. No editor can produce it as a whole
 * text, so a new document stays dirty whatever is typed into it, even when it is emptied.
 */
export const UNSAVED_CONTENT = "\u0000";

/** The view mode of every new or opened document. */
export const DEFAULT_VIEW_MODE: ViewMode = "split";

/** The store's state: the open documents in tab order, the active one, and the actions. */
export interface DocumentState {
  documents: DocumentRecord[];
  /** Null or the id of a record in `documents`. */
  activeId: string | null;
  /**
   * Activates the record that has `path` and returns its id, leaving its text alone; otherwise
   * appends a new clean record in split mode, activates it and returns its id.
   */
  openDocument(path: string, name: string, content: string): string;
  /** Appends an untitled record (dirty until its first save), activates it and returns its id. */
  createDocument(name: string, content: string): string;
  setContent(id: string, text: string): void;
  setMode(id: string, mode: ViewMode): void;
  setActive(id: string): void;
  /** Records a successful write of `writtenText` to `path`; the record stays dirty when its text moved on meanwhile. */
  markSaved(id: string, path: string, name: string, writtenText: string): void;
  /** Makes every record with `path` clean with `text` as its content. */
  reloadFromDisk(path: string, text: string): void;
  /** Removes the record; when it was active, its right neighbour, else its left one, becomes active. */
  closeDocument(id: string): void;
  /** Keeps the record with `id` and every dirty record, and removes the rest. */
  closeOthers(id: string): void;
  /** Keeps only the dirty records. */
  closeAll(): void;
  /** Moves the tab at index `from` to index `to`; out-of-range indexes change nothing. */
  moveDocument(from: number, to: number): void;
  getActive(): DocumentRecord | null;
  isDirty(record: DocumentRecord): boolean;
  /** The first record with exactly `path`. */
  findByPath(path: string): DocumentRecord | undefined;
}

/** True exactly when the record's text differs from what was last read from or written to disk. */
export function isDirty(record: DocumentRecord): boolean {
  return record.content !== record.savedContent;
}

let idCounter = 0;

function nextId(): string {
  return `doc-${Date.now()}-${idCounter++}`;
}

function indexOfId(documents: readonly DocumentRecord[], id: string): number {
  return documents.findIndex((record) => record.id === id);
}

/** Replaces the record with `id` by `change(record)`; the same list when there is no such record. */
function replaceRecord(
  documents: DocumentRecord[],
  id: string,
  change: (record: DocumentRecord) => DocumentRecord,
): DocumentRecord[] {
  const index = indexOfId(documents, id);
  if (index < 0) return documents;
  const next = [...documents];
  next[index] = change(documents[index]);
  return next;
}

function isIndexOf(list: readonly unknown[], index: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < list.length;
}

/**
 * The store of open documents. Every action is synchronous and replaces the state; an action
 * that would change nothing (an unknown id, the same text again) does not notify subscribers,
 * so it never restarts the autosave countdowns.
 */
export const useDocumentStore = create<DocumentState>()((set, get) => ({
  documents: [],
  activeId: null,

  openDocument: (path, name, content) => {
    const existing = get().findByPath(path);
    if (existing) {
      get().setActive(existing.id);
      return existing.id;
    }
    const record: DocumentRecord = {
      id: nextId(),
      path,
      name,
      content,
      savedContent: content,
      mode: DEFAULT_VIEW_MODE,
    };
    set((state) => ({ documents: [...state.documents, record], activeId: record.id }));
    return record.id;
  },

  createDocument: (name, content) => {
    const record: DocumentRecord = {
      id: nextId(),
      path: null,
      name,
      content,
      savedContent: UNSAVED_CONTENT,
      mode: DEFAULT_VIEW_MODE,
    };
    set((state) => ({ documents: [...state.documents, record], activeId: record.id }));
    return record.id;
  },

  setContent: (id, text) => {
    const { documents } = get();
    const record = documents[indexOfId(documents, id)];
    if (!record || record.content === text) return;
    set({ documents: replaceRecord(documents, id, (r) => ({ ...r, content: text })) });
  },

  setMode: (id, mode) => {
    // The editor that is about to go hands over its latest keystrokes first, so the next one
    // starts from them.
    flushPendingEdits();
    const { documents } = get();
    const record = documents[indexOfId(documents, id)];
    if (!record || record.mode === mode) return;
    set({ documents: replaceRecord(documents, id, (r) => ({ ...r, mode })) });
  },

  setActive: (id) => {
    flushPendingEdits();
    const { documents, activeId } = get();
    if (activeId === id || indexOfId(documents, id) < 0) return;
    set({ activeId: id });
  },

  markSaved: (id, path, name, writtenText) => {
    const { documents } = get();
    if (indexOfId(documents, id) < 0) return;
    set({
      documents: replaceRecord(documents, id, (r) => ({ ...r, path, name, savedContent: writtenText })),
    });
  },

  reloadFromDisk: (path, text) => {
    const { documents } = get();
    if (!documents.some((record) => record.path === path)) return;
    set({
      documents: documents.map((record) =>
        record.path === path ? { ...record, content: text, savedContent: text } : record,
      ),
    });
  },

  closeDocument: (id) => {
    const { documents, activeId } = get();
    const index = indexOfId(documents, id);
    if (index < 0) return;
    const remaining = documents.filter((record) => record.id !== id);
    let nextActive = activeId;
    if (activeId === id) {
      nextActive = (remaining[index] ?? remaining[index - 1] ?? null)?.id ?? null;
    }
    set({ documents: remaining, activeId: nextActive });
  },

  closeOthers: (id) => {
    const remaining = get().documents.filter((record) => record.id === id || isDirty(record));
    const kept = remaining.some((record) => record.id === id);
    set({ documents: remaining, activeId: kept ? id : (remaining[0]?.id ?? null) });
  },

  closeAll: () => {
    const remaining = get().documents.filter(isDirty);
    set({ documents: remaining, activeId: remaining[0]?.id ?? null });
  },

  moveDocument: (from, to) => {
    const { documents } = get();
    if (from === to || !isIndexOf(documents, from) || !isIndexOf(documents, to)) return;
    const next = [...documents];
    const [moved] = next.splice(from, 1);
    next.splice(to, 0, moved);
    set({ documents: next });
  },

  getActive: () => {
    const { documents, activeId } = get();
    return activeId === null ? null : (documents.find((record) => record.id === activeId) ?? null);
  },

  isDirty,

  findByPath: (path) => get().documents.find((record) => record.path === path),
}));

/** Empties the store and restarts the id counter at 0, as at program start. For tests only. */
export function resetDocumentsForTests(): void {
  idCounter = 0;
  useDocumentStore.setState(useDocumentStore.getInitialState(), true);
}
