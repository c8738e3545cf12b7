/** The three measures of a scrolling element that the proportional rule reads. */
export interface ScrollMetrics {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/**
 * Returns how far `el` is scrolled, from 0 (top) to 1 (end): its scroll position over the
 * distance it can scroll. An element that cannot scroll reports 0.
 */
export function scrollFraction(el: ScrollMetrics): number {
  const range = el.scrollHeight - el.clientHeight;
  if (range <= 0) return 0;
  return Math.min(1, Math.max(0, el.scrollTop / range));
}

/**
 * Returns the scroll position that puts an element with these heights at `fraction` of its
 * scrollable distance; 0 for an element that cannot scroll.
 */
export function scrollTopForFraction(
  fraction: number,
  el: Pick<ScrollMetrics, "scrollHeight" | "clientHeight">,
): number {
  const range = el.scrollHeight - el.clientHeight;
  if (range <= 0) return 0;
  return fraction * range;
}
