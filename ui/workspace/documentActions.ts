import { useSyncExternalStore } from "react";
import { pickMarkdownFile, pickSavePath, readTextFile, writeTextFile } from "../bridge";
import { isDirty, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { requestEditorFocus } from "../stores/editorFocus";
import { flushPendingEdits } from "../stores/pendingEdits";
import { useSettingsStore } from "../stores/settingsStore";
import { text } from "../text/catalogue";
import { fileNameOf, replaceExtension } from "./paths";

/** Shows one failure to the user as a toast; the text always comes from the catalogue. */
export type NotifyError = (message: string) => void;

/** Hook-in points for flows that other parts of the window provide. */
export interface DocumentActionsOptions {
  /** The explorer's open-folder flow; until one is given, `openFolder` does nothing. */
  openFolder?: () => void | Promise<void>;
}

/** The document flows the application root offers to every other part of the window. */
export interface DocumentActions {
  /**
   * Activates the document when `path` is already open; otherwise reads the file, opens it and
   * puts it at the front of the recent files. Resolves with the document's id, or null when
   * the file could not be read (reported by a toast).
   */
  openFileByPath(path: string): Promise<string | null>;
  /** Asks for one Markdown or text file and opens it; a cancelled dialog does nothing. */
  openFileDialog(): Promise<void>;
  /** Runs the explorer's open-folder flow. */
  openFolder(): Promise<void>;
  /** Creates an untitled document from the new-document text, activates it and returns its id. */
  newDocument(): string;
  /**
   * Writes the record to its path, or asks for one first when it is untitled. Resolves true once
   * the text is on disk; false when the write failed (reported) or the dialog was cancelled.
   */
  saveDocument(record: DocumentRecord): Promise<boolean>;
  /** Asks for a target path, then writes the record there; false when cancelled or failed. */
  saveDocumentAs(record: DocumentRecord): Promise<boolean>;
  /**
   * Closes a clean document at once; for a dirty one, makes it the pending close question
   * (replacing any earlier one) and leaves it open. Records that are no longer open are ignored.
   */
  requestClose(record: DocumentRecord): void;
  /** The document the unsaved-changes question asks about, or null when none is pending. */
  getPendingClose(): DocumentRecord | null;
  /** Calls `listener` whenever the pending close question changes; returns the unsubscribe. */
  subscribePendingClose(listener: () => void): () => void;
  /** "Cancel": drops the question; the document stays open. */
  cancelClose(): void;
  /** "Don't Save": closes the document without saving and drops the question. */
  closeWithoutSaving(): void;
  /**
   * "Save": saves the document asked about; only when that succeeds closes it and drops the
   * question, which otherwise stays open. Resolves with whether the document was closed.
   */
  saveAndClose(): Promise<boolean>;
  /** Writes the record's path to the clipboard as plain text; does nothing for an untitled record. */
  copyPath(record: DocumentRecord): Promise<void>;
}

const documents = () => useDocumentStore.getState();

/**
 * The record with `record`'s id as the store holds it after every editor has handed over its
 * unreported edits; `record` itself once the document is no longer open. Flows act on this, never
 * on a record captured when a button was drawn or a question opened.
 */
function latestOf(record: DocumentRecord): DocumentRecord {
  flushPendingEdits();
  return documents().documents.find((open) => open.id === record.id) ?? record;
}

/**
 * Makes the document flows. `notifyError` receives a catalogue text for every failure the user
 * must hear about; the host's own error texts are never passed on, and cancelled dialogs are
 * silent.
 */
export function createDocumentActions(
  notifyError: NotifyError,
  options: DocumentActionsOptions = {},
): DocumentActions {
  let pendingClose: DocumentRecord | null = null;
  let closeSaveRunning = false;
  const pendingListeners = new Set<() => void>();

  const setPendingClose = (record: DocumentRecord | null) => {
    if (record === pendingClose) return;
    pendingClose = record;
    for (const listener of [...pendingListeners]) listener();
  };

  const openFileByPath = async (path: string): Promise<string | null> => {
    const open = documents().findByPath(path);
    if (open) {
      documents().setActive(open.id);
      requestEditorFocus(open.id);
      return open.id;
    }
    let content: string;
    try {
      content = await readTextFile(path);
    } catch {
      notifyError(text.errors.readFile);
      return null;
    }
    const name = fileNameOf(path);
    // A second open of the same path that raced this one finds the first record here.
    const id = documents().openDocument(path, name, content);
    requestEditorFocus(id);
    useSettingsStore.getState().pushRecentFile({ path, name });
    return id;
  };

  // The text sent to disk is captured before the write starts: an edit made while the write
  // runs is not on disk and must leave the document dirty.
  const writeTo = async (record: DocumentRecord, target: string): Promise<boolean> => {
    const written = latestOf(record).content;
    try {
      await writeTextFile(target, written);
    } catch {
      notifyError(text.errors.saveFile);
      return false;
    }
    const name = fileNameOf(target);
    documents().markSaved(record.id, target, name, written);
    useSettingsStore.getState().pushRecentFile({ path: target, name });
    return true;
  };

  const saveDocumentAs = async (record: DocumentRecord): Promise<boolean> => {
    const proposed = record.path !== null ? fileNameOf(record.path) : replaceExtension(record.name, "md");
    let target: string | null;
    try {
      target = await pickSavePath(text.dialogs.saveFileTitle, proposed, "md");
    } catch {
      notifyError(text.errors.saveFile);
      return false;
    }
    if (target === null) return false;
    return writeTo(record, target);
  };

  const saveDocument = (record: DocumentRecord): Promise<boolean> =>
    record.path !== null ? writeTo(record, record.path) : saveDocumentAs(record);

  return {
    openFileByPath,

    openFileDialog: async () => {
      let path: string | null;
      try {
        path = await pickMarkdownFile(text.actions.openFile);
      } catch {
        notifyError(text.errors.readFile);
        return;
      }
      if (path !== null) await openFileByPath(path);
    },

    openFolder: async () => {
      await options.openFolder?.();
    },

    newDocument: () => {
      const id = documents().createDocument(text.tabs.untitled, text.newDocTemplate);
      requestEditorFocus(id);
      return id;
    },

    saveDocument,
    saveDocumentAs,

    requestClose: (record) => {
      flushPendingEdits();
      const current = documents().documents.find((open) => open.id === record.id);
      if (!current) return;
      if (isDirty(current)) setPendingClose(current);
      else documents().closeDocument(current.id);
    },

    getPendingClose: () => pendingClose,

    subscribePendingClose: (listener) => {
      pendingListeners.add(listener);
      return () => {
        pendingListeners.delete(listener);
      };
    },

    cancelClose: () => setPendingClose(null),

    closeWithoutSaving: () => {
      if (!pendingClose) return;
      documents().closeDocument(pendingClose.id);
      setPendingClose(null);
    },

    saveAndClose: async () => {
      const asked = pendingClose;
      // A second press while the first save is still running would write twice (or open a
      // second save dialog for an untitled document).
      if (!asked || closeSaveRunning) return false;
      closeSaveRunning = true;
      try {
        // The text typed since the question opened is part of what the person chose to save.
        if (!(await saveDocument(latestOf(asked)))) return false;
      } finally {
        closeSaveRunning = false;
      }
      documents().closeDocument(asked.id);
      if (pendingClose === asked) setPendingClose(null);
      return true;
    },

    copyPath: async (record) => {
      if (record.path === null) return;
      try {
        await navigator.clipboard.writeText(record.path);
      } catch {
        // Copying is a convenience with no failure text of its own; a refused clipboard
        // leaves nothing to undo.
      }
    },
  };
}

/** The document the unsaved-changes question asks about, kept up to date; null when none. */
export function usePendingClose(actions: DocumentActions): DocumentRecord | null {
  return useSyncExternalStore(actions.subscribePendingClose, actions.getPendingClose);
}
