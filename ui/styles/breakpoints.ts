/**
 * The window widths at which the layout changes, in CSS pixels. Stylesheets repeat these numbers
 * in their @media rules (custom properties cannot be used there); scripts use the queries below
 * with `matchMedia`.
 */
export const BREAKPOINTS = {
  /** At or below: the split view stacks and dialogs with side navigation use one column. */
  narrow: 680,
  /** At or below: the top bar hides the product name. */
  topbarBrand: 720,
  /** At or below: the top bar's centre group aligns to the start. */
  topbarCentre: 560,
} as const;

/** `matchMedia` queries that match while the window is at most as wide as each breakpoint. */
export const MEDIA_QUERIES = {
  narrow: `(max-width: ${BREAKPOINTS.narrow}px)`,
  topbarBrand: `(max-width: ${BREAKPOINTS.topbarBrand}px)`,
  topbarCentre: `(max-width: ${BREAKPOINTS.topbarCentre}px)`,
} as const;
