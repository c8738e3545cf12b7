import { useEffect, useRef, useState } from "react";

/** Below this cost a page is rebuilt at once for every change of the text. */
export const INSTANT_RENDER_MS = 40;
/** The longest a page waits for typing to pause before it is rebuilt. */
export const MAX_RENDER_WAIT_MS = 2_000;

/**
 * How long the text must stay unchanged before the page is rebuilt, given what the last
 * rebuild cost: nothing while rebuilding is cheap; otherwise as long as one rebuild takes
 * (within 150 ms .. {@link MAX_RENDER_WAIT_MS}), so that typing is never queued behind pages
 * that the next keystroke makes stale anyway.
 */
export function renderWaitMs(lastRenderMs: number): number {
  if (!(lastRenderMs >= INSTANT_RENDER_MS)) return 0;
  return Math.min(MAX_RENDER_WAIT_MS, Math.max(150, Math.round(lastRenderMs)));
}

/**
 * Follows `text`: at once while rendering it is cheap, and also for the first change after a
 * quiet spell (a single keystroke shows as soon as it can); within a burst of changes it waits
 * for a pause of {@link renderWaitMs}, so that typing never stalls behind a page the next
 * keystroke makes stale. `lastRenderMs` is read when a change arrives.
 */
export function usePacedText(text: string, lastRenderMs: () => number): string {
  const [shown, setShown] = useState(text);
  const latest = useRef(text);
  latest.current = text;
  const lastChangeAt = useRef(Number.NEGATIVE_INFINITY);

  useEffect(() => {
    if (text === shown) return;
    const now = Date.now();
    const quiet = now - lastChangeAt.current;
    lastChangeAt.current = now;
    const wait = renderWaitMs(lastRenderMs());
    if (wait === 0 || quiet >= wait) {
      setShown(text);
      return;
    }
    const timer = setTimeout(() => setShown(latest.current), wait);
    return () => clearTimeout(timer);
    // Only a new text starts or restarts the wait; lastRenderMs is read, not followed.
  }, [text, shown]);

  // A cheap page never lags a render behind the text.
  return renderWaitMs(lastRenderMs()) === 0 ? text : shown;
}
