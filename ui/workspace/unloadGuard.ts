import { useEffect } from "react";
import { isHosted, reportUnsavedChanges } from "../bridge";
import { isDirty, useDocumentStore } from "../stores/documentStore";
import { flushPendingEdits, hasPendingEdits, subscribePendingEdits } from "../stores/pendingEdits";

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

/**
 * Keeps the native host told whether any document has unsaved changes: once at the start and
 * whenever that flips. The host asks before closing the window on its own, since the page may be
 * too busy to answer its unload question in time. Does nothing outside the host. Returns the
 * function that stops the reports.
 */
export function startUnsavedChangesReport(): () => void {
  if (!isHosted()) return () => {};
  let reported: boolean | null = null;
  const report = () => {
    // Counted rather than flushed: reading the live editor's whole text on every change of the
    // store would cost a full serialisation per change.
    const unsaved = hasPendingEdits() || useDocumentStore.getState().documents.some(isDirty);
    if (unsaved === reported) return;
    reported = unsaved;
    reportUnsavedChanges(unsaved).catch(() => {
      // Not known to the host: the next change of the documents reports again.
      reported = null;
    });
  };
  report();
  const stopPending = subscribePendingEdits(report);
  const stopDocuments = useDocumentStore.subscribe((state, previous) => {
    if (state.documents !== previous.documents) report();
  });
  return () => {
    stopPending();
    stopDocuments();
  };
}

/**
 * Keeps the unload guard in place, and the host told about unsaved changes, while the calling
 * view is mounted.
 */
export function useUnloadGuard(): void {
  useEffect(() => {
    const stopGuard = startUnloadGuard();
    const stopReport = startUnsavedChangesReport();
    return () => {
      stopGuard();
      stopReport();
    };
  }, []);
}
