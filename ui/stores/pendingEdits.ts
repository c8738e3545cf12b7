// Editors that report their text after a pause (the live editor waits for typing to stop) hold
// edits the document store has not seen yet. Every flow that reads a document's text to decide
// or write something first asks them to hand those edits over, so the decision sees the latest
// keystroke.

/** Reports an editor's unreported edits to the document store at once; does nothing when there are none. */
export type FlushEdits = () => void;

const flushers = new Set<FlushEdits>();
const pending = new Set<object>();
const listeners = new Set<() => void>();

/** Registers an editor's flush; returns the function that removes it. */
export function registerPendingEdits(flush: FlushEdits): () => void {
  flushers.add(flush);
  return () => {
    flushers.delete(flush);
  };
}

/**
 * Hands every editor's unreported edits to the document store, synchronously. Call it before
 * reading a document's text for a save, a close, a question or an export.
 */
export function flushPendingEdits(): void {
  for (const flush of [...flushers]) {
    try {
      flush();
    } catch {
      // One broken editor must not keep the others' edits from the store.
    }
  }
}

/**
 * Marks `owner` as holding edits the store has not seen (`true`) or none (`false`), so that code
 * which cannot flush (the host deciding about a window close) still knows there is unsaved work.
 */
export function setHoldsPendingEdits(owner: object, holds: boolean): void {
  const changed = holds ? !pending.has(owner) : pending.has(owner);
  if (!changed) return;
  if (holds) pending.add(owner);
  else pending.delete(owner);
  for (const listener of [...listeners]) listener();
}

/** True while some editor holds edits the store has not seen. */
export function hasPendingEdits(): boolean {
  return pending.size > 0;
}

/** Calls `listener` whenever `hasPendingEdits` may have changed; returns the unsubscribe. */
export function subscribePendingEdits(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
