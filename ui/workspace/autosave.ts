import { useEffect } from "react";
import { isDirty, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { useSettingsStore } from "../stores/settingsStore";
import type { DocumentActions } from "./documentActions";

/** Saves one document; resolves with whether it reached the disk. */
export type SaveDocument = (record: DocumentRecord) => Promise<boolean>;

/** True for a document that must not be written now (its file changed and a question is open). */
export type SaveHeld = (record: DocumentRecord) => boolean;

/**
 * Starts autosaving: one countdown per dirty document that has a path, all of them restarted
 * by every change of the document store, so a document is written only once the whole store
 * has been quiet for `autosaveDelayMs`. Untitled documents are never autosaved, and nothing
 * starts while `autosaveEnabled` is off. Returns the function that cancels every countdown
 * and stops listening.
 */
export function startAutosave(save: SaveDocument, held: SaveHeld = () => false): () => void {
  const countdowns = new Map<string, ReturnType<typeof setTimeout>>();

  const saveWhenDue = (id: string) => {
    countdowns.delete(id);
    // Turning autosave off must not let a countdown started before still write.
    if (!useSettingsStore.getState().autosaveEnabled) return;
    // The record is looked up afresh: it may have been saved, closed or edited meanwhile.
    const record = useDocumentStore.getState().documents.find((open) => open.id === id);
    if (!record || record.path === null || !isDirty(record)) return;
    // While the person decides between their text and the one on disk, writing would decide
    // for them. The countdown starts again, so that the document is written once the question
    // is gone ("Cancel", "Keep my changes") even if nobody types another key.
    if (held(record)) {
      countdowns.set(id, setTimeout(() => saveWhenDue(id), useSettingsStore.getState().autosaveDelayMs));
      return;
    }
    // A failed save has already shown its toast; the next store change tries again.
    void save(record);
  };

  const restartCountdowns = () => {
    const { autosaveEnabled, autosaveDelayMs } = useSettingsStore.getState();
    if (!autosaveEnabled) return;
    for (const record of useDocumentStore.getState().documents) {
      if (record.path === null || !isDirty(record)) continue;
      clearTimeout(countdowns.get(record.id));
      countdowns.set(
        record.id,
        setTimeout(() => saveWhenDue(record.id), autosaveDelayMs),
      );
    }
  };

  restartCountdowns();
  const unsubscribe = useDocumentStore.subscribe(restartCountdowns);
  return () => {
    unsubscribe();
    for (const timer of countdowns.values()) clearTimeout(timer);
    countdowns.clear();
  };
}

/**
 * Autosaves through the save flow of `actions` while the calling view is mounted, skipping the
 * documents `held` names at the moment they fall due.
 */
export function useAutosave(actions: Pick<DocumentActions, "saveDocument">, held?: SaveHeld): void {
  const save = actions.saveDocument;
  useEffect(() => startAutosave(save, held), [save, held]);
}
