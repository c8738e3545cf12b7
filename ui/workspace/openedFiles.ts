import { useEffect } from "react";
import { isHosted, onOpenedFiles, takeOpenedFiles } from "../bridge";
import { text } from "../text/catalogue";
import type { NotifyError } from "./documentActions";
import { sessionRestored } from "./session";
import { isMarkdownPath } from "./paths";

/**
 * Opens files the system handed over as if each had been chosen through "Open File": the
 * Markdown files one after the other, so the last one ends up active. Any other file is not
 * opened, and one toast says so.
 */
export async function openHandedFiles(
  paths: readonly string[],
  openFileByPath: (path: string) => Promise<unknown>,
  notifyError: NotifyError,
): Promise<void> {
  let refused = false;
  for (const path of paths) {
    if (isMarkdownPath(path)) await openFileByPath(path);
    else refused = true;
  }
  if (refused) notifyError(text.errors.readFile);
}

/**
 * Inside the native host only: once the session is restored, opens the files this start was
 * given, and from then on those of every later start. Returns the function that stops it.
 */
export function startOpenedFiles(
  openFileByPath: (path: string) => Promise<unknown>,
  notifyError: NotifyError,
): () => void {
  if (!isHosted()) return () => {};
  let stopped = false;
  let unlisten: (() => void) | null = null;
  // One batch at a time, so that a later start's files open after the earlier ones.
  let queue = Promise.resolve();
  const drain = () => {
    queue = queue.then(async () => {
      if (stopped) return;
      let paths: string[];
      try {
        paths = await takeOpenedFiles();
      } catch {
        return;
      }
      await openHandedFiles(paths, openFileByPath, notifyError);
    });
  };
  void sessionRestored().then(async () => {
    if (stopped) return;
    try {
      const stop = await onOpenedFiles(drain);
      if (stopped) stop();
      else unlisten = stop;
    } catch {
      // Without the event only later starts' files are missed; this start's still open below.
    }
    drain();
  });
  return () => {
    stopped = true;
    unlisten?.();
  };
}

/** Opens the files the system hands over while the calling view is mounted (see `startOpenedFiles`). */
export function useOpenedFiles(openFileByPath: (path: string) => Promise<unknown>, notifyError: NotifyError): void {
  useEffect(() => startOpenedFiles(openFileByPath, notifyError), [openFileByPath, notifyError]);
}
