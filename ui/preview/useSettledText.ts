import { useEffect, useState } from "react";

/** By default, texts shorter than this many UTF-16 code units are analysed at every change. */
export const LARGE_TEXT_LENGTH = 100_000;

/** Quiet time after the last change before a long text is analysed again. */
export const SETTLE_DELAY_MS = 300;

/**
 * The text the statistics and style checks should look at: `text` itself while it is shorter
 * than `limit`, and for a longer one the value it had once its changes paused for
 * SETTLE_DELAY_MS. A new `source` (another document becoming active) is taken at once.
 *
 * The editor hands its whole text over again and again while the person types, and a full pass
 * over a document of several megabytes takes longer than the time between two keys; running it
 * each time would make typing stutter. A cheap pass sets a higher `limit`. Short texts keep their
 * figures current change by change; long ones show the figures of the last pause until typing
 * rests again, and are exact from then on.
 */
export function useSettledText(text: string | null, source: string | null, limit = LARGE_TEXT_LENGTH): string | null {
  const [settled, setSettled] = useState({ text, source });
  const immediate = text === null || text.length < limit || source !== settled.source;

  useEffect(() => {
    const take = () =>
      setSettled((current) => (current.text === text && current.source === source ? current : { text, source }));
    if (immediate) {
      // Remembered even when shown at once, so that a text growing past the limit starts from
      // its latest figures rather than from older ones.
      take();
      return;
    }
    const timer = setTimeout(take, SETTLE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, source, immediate]);

  return immediate ? text : settled.text;
}
