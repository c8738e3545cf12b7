import { useEffect, useLayoutEffect, useRef } from "react";
import { isHosted, watchFolders, type StopWatch } from "../../bridge";
import { useDocumentStore } from "../../stores/documentStore";
import { handleChangedPaths, type ConflictHandler } from "./changeHandling";
import { watchedFolders, watchSignature } from "./watchSet";

/** One watch over one set of folders; `stop` stays null until the host has started it. */
interface Watch {
  readonly signature: string;
  stop: StopWatch | null;
}

/**
 * Inside the native host only: watches the folders of the open documents and reacts when an
 * open document's file changes on disk (see `handleChangedPaths`), calling `onConflict` for a
 * document with unsaved edits. The watch follows every change of the document store but is
 * replaced only when the set of folders changes, and at most one watch runs at a time. A watch
 * that cannot be started is not retried until the set changes; nothing is reported. Returns
 * the function that stops watching; outside the host nothing is started.
 */
export function startExternalChanges(onConflict: ConflictHandler): () => void {
  if (!isHosted()) return () => {};

  let disposed = false;
  // An empty set is watched by no watch at all, so the empty signature needs none to start.
  let current: Watch = { signature: "", stop: null };
  const isRunning = () => !disposed;

  const follow = () => {
    const folders = watchedFolders(useDocumentStore.getState().documents);
    const signature = watchSignature(folders);
    if (signature === current.signature) return;

    void current.stop?.();
    const watch: Watch = { signature, stop: null };
    current = watch;
    if (folders.length === 0) return;

    const isCurrent = () => !disposed && current === watch;
    // A batch is handled even when its watch has been replaced meanwhile: the change it
    // reports happened, and the new watch, started after it, will not report it again.
    watchFolders(folders, (paths) => void handleChangedPaths(paths, onConflict, isRunning)).then(
      (stop) => {
        // Its folders were replaced, or the window went away, while the host was starting it.
        if (isCurrent()) watch.stop = stop;
        else void stop();
      },
      () => {
        // Stay without a watch until the set of folders changes again.
      },
    );
  };

  follow();
  const unsubscribe = useDocumentStore.subscribe(follow);
  return () => {
    disposed = true;
    unsubscribe();
    void current.stop?.();
  };
}

/**
 * Watches for external changes while the calling view is mounted (see `startExternalChanges`).
 * `onConflict` may change between renders without restarting the watch; the latest one is
 * called.
 */
export function useExternalChanges(onConflict: ConflictHandler): void {
  const latest = useRef(onConflict);
  useLayoutEffect(() => {
    latest.current = onConflict;
  });
  useEffect(() => startExternalChanges((record) => latest.current(record)), []);
}
