import { readTextFile } from "../../bridge";
import { isDirty, useDocumentStore, type DocumentRecord } from "../../stores/documentStore";
import { flushPendingEdits } from "../../stores/pendingEdits";
import { text } from "../../text/catalogue";
import type { NotifyError } from "../documentActions";

/** Asks the user about a document whose file changed on disk while it had unsaved edits. */
export type ConflictHandler = (record: DocumentRecord) => void;

const documents = () => useDocumentStore.getState();

/**
 * Brings the open documents in line with a batch of changed paths, one path after the other:
 * a clean document takes over the text on disk, a dirty one is handed to `onConflict`, and a
 * change whose text equals the document's saved text is ignored, which is how the program's
 * own writes are told apart. Paths of files that are not open, and files that cannot be read
 * (deleted, moved away), change nothing and report nothing. Once `isRunning` returns false
 * (the window went away), the remaining paths and any read still running are dropped.
 */
export async function handleChangedPaths(
  paths: readonly string[],
  onConflict: ConflictHandler,
  isRunning: () => boolean = () => true,
): Promise<void> {
  for (const path of paths) {
    if (!isRunning()) return;
    if (!documents().findByPath(path)) continue;

    let disk: string;
    try {
      disk = await readTextFile(path);
    } catch {
      // The tab keeps its text; a later save writes the file back.
      continue;
    }
    if (!isRunning()) return;

    // Decided on the record as it is now, not as it was when the event came: an edit typed
    // while the read ran, or still held by an editor that reports after a pause, must lead to
    // the question instead of being overwritten.
    flushPendingEdits();
    const record = documents().findByPath(path);
    if (!record || disk === record.savedContent) continue;
    if (isDirty(record)) onConflict(record);
    else documents().reloadFromDisk(path, disk);
  }
}

/**
 * The conflict dialog's "Reload from disk": reads the record's file again and makes every
 * document with that path take over its text, dropping the unsaved edits. A failed read is
 * reported through `notifyError` and leaves the edits in place; an untitled record does
 * nothing. Resolves when done; closing the dialog is up to the caller.
 */
export async function reloadConflictedDocument(
  record: DocumentRecord,
  notifyError: NotifyError,
): Promise<void> {
  const { path } = record;
  if (path === null) return;
  let disk: string;
  try {
    disk = await readTextFile(path);
  } catch {
    notifyError(text.errors.readFile);
    return;
  }
  documents().reloadFromDisk(path, disk);
}
