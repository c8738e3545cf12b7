/**
 * The window widths at which the layout changes, in CSS pixels. Stylesheets repeat these numbers
 * in their @media rules (custom properties cannot be used there); scripts use the queries below
 * with `matchMedia`.
 */
export const BREAKPOINTS = {
  /** At or below: the split view stacks and dialogs with side navigation use one column. */
  narrow: 680,
  /** Below (not at): the top bar hides the product name. */
  topbarBrand: 720,
  /** Below (not at): the top bar's centre group aligns to the start. */
  topbarCentre: 560,
} as const;

// "Below a width" as a media query: max-width is inclusive, so the bound stops just short of
// the width itself (fractional widths occur with page zoom).
const below = (px: number) => `(max-width: ${px - 0.02}px)`;

/** `matchMedia` queries that match while the window is in the range each breakpoint names. */
export const MEDIA_QUERIES = {
  narrow: `(max-width: ${BREAKPOINTS.narrow}px)`,
  topbarBrand: below(BREAKPOINTS.topbarBrand),
  topbarCentre: below(BREAKPOINTS.topbarCentre),
} as const;
