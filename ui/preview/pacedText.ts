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
 * Follows `text`, at once while rendering it is cheap and after a pause in its changes when it
 * is not. `lastRenderMs` is read when a change arrives.
 */
export function usePacedText(text: string, lastRenderMs: () => number): string {
  const [shown, setShown] = useState(text);
  const latest = useRef(text);
  latest.current = text;

  const wait = text === shown ? 0 : renderWaitMs(lastRenderMs());
  useEffect(() => {
    if (text === shown) return;
    if (wait === 0) {
      setShown(text);
      return;
    }
    const timer = setTimeout(() => setShown(latest.current), wait);
    return () => clearTimeout(timer);
  }, [text, shown, wait]);

  // A cheap page never lags a render behind the text.
  return wait === 0 ? text : shown;
}
