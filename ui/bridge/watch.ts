import { invoke, listen } from "./host";

/** Delay of the debounced folder watch unless the caller gives another. */
export const DEFAULT_WATCH_DELAY_MS = 400;

/**
 * Ends a watch: no callback runs after it is called. Resolves once the host has released the
 * watch; it never rejects, since a watch the host could not release is already dead for the
 * page. Calling it again does nothing.
 */
export type StopWatch = () => Promise<void>;

interface WatchEventPayload {
  id?: unknown;
  paths?: unknown;
}

/**
 * Watches one folder or a list of folders, not recursively, and calls `onChange` with the
 * affected paths of each debounced batch of changes (`delayMs`, 400 ms by default). Batches
 * without paths are dropped. Resolves with the function that stops the watch.
 */
export async function watchFolders(
  paths: string | readonly string[],
  onChange: (changed: string[]) => void,
  delayMs: number = DEFAULT_WATCH_DELAY_MS,
): Promise<StopWatch> {
  const folders = typeof paths === "string" ? [paths] : [...paths];
  let id: number | null = null;
  let stopped = false;
  // Events of every watch share one channel; those that arrive before the host has told us our
  // id wait here until it is known.
  const early: WatchEventPayload[] = [];

  const deliver = (event: WatchEventPayload) => {
    if (stopped || event.id !== id) return;
    const changed = Array.isArray(event.paths) ? event.paths.filter((p): p is string => typeof p === "string") : [];
    if (changed.length > 0) onChange(changed);
  };

  const unlisten = await listen("fs-watch", (payload) => {
    if (typeof payload !== "object" || payload === null) return;
    const event = payload as WatchEventPayload;
    if (id === null) early.push(event);
    else deliver(event);
  });

  try {
    id = await invoke<number>("fs.watch", { paths: folders, delayMs, recursive: false });
  } catch (error) {
    unlisten();
    throw error;
  }
  for (const event of early.splice(0)) deliver(event);

  const watchId = id;
  return async () => {
    if (stopped) return;
    stopped = true;
    unlisten();
    try {
      await invoke<null>("fs.unwatch", { id: watchId });
    } catch {
      // Nothing the caller could do: the callbacks have already stopped.
    }
  };
}
