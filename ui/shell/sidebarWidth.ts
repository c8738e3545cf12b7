/** Narrowest sidebar in px (the same bound as --sidebar-min-width). */
export const MIN_SIDEBAR_WIDTH = 180;
/** Widest sidebar in px (the same bound as --sidebar-max-width). */
export const MAX_SIDEBAR_WIDTH = 480;

/**
 * Returns the sidebar width after its handle moved by `deltaPx`, kept within
 * MIN_SIDEBAR_WIDTH .. MAX_SIDEBAR_WIDTH. A width that is not a number starts from the minimum.
 */
export function resizedSidebarWidth(currentPx: number, deltaPx: number): number {
  const next = currentPx + deltaPx;
  if (Number.isNaN(next)) return MIN_SIDEBAR_WIDTH;
  return Math.min(MAX_SIDEBAR_WIDTH, Math.max(MIN_SIDEBAR_WIDTH, next));
}
