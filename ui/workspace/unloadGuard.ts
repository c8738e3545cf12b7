import { useEffect } from "react";
import { isDirty, useDocumentStore } from "../stores/documentStore";
import { flushPendingEdits } from "../stores/pendingEdits";

/** True while at least one open document has unsaved changes, counting edits no editor has reported yet. */
export function hasUnsavedDocuments(): boolean {
  flushPendingEdits();
  return useDocumentStore.getState().documents.some(isDirty);
}

/**
 * Refuses the page's unload while any document is dirty, so that reloading or closing the user
 * interface asks the user first. Returns the function that removes the guard.
 */
export function startUnloadGuard(target: Window = window): () => void {
  const refuseWhileDirty = (event: BeforeUnloadEvent) => {
    if (!hasUnsavedDocuments()) return;
    event.preventDefault();
    // Older engines ask only when a return value is set as well.
    event.returnValue = "";
  };
  target.addEventListener("beforeunload", refuseWhileDirty);
  return () => target.removeEventListener("beforeunload", refuseWhileDirty);
}

/** Keeps the unload guard in place while the calling view is mounted. */
export function useUnloadGuard(): void {
  useEffect(() => startUnloadGuard(), []);
}
