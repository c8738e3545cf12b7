/** Smallest share of the split row that the source editor keeps. */
export const MIN_SPLIT_RATIO = 0.2;
/** Largest share of the split row that the source editor may take. */
export const MAX_SPLIT_RATIO = 0.8;

/** Returns `ratio` kept within MIN_SPLIT_RATIO .. MAX_SPLIT_RATIO; NaN falls back to the middle. */
export function clampSplitRatio(ratio: number): number {
  if (Number.isNaN(ratio)) return 0.5;
  return Math.min(MAX_SPLIT_RATIO, Math.max(MIN_SPLIT_RATIO, ratio));
}

/**
 * Returns the ratio after the divider moved by `deltaPx` pixels in a split row `widthPx` wide.
 * A row whose width is unknown or not positive counts as 1 px wide, so the clamp alone decides.
 */
export function movedSplitRatio(current: number, deltaPx: number, widthPx: number | undefined): number {
  const width = widthPx !== undefined && widthPx > 0 ? widthPx : 1;
  return clampSplitRatio(current + deltaPx / width);
}
