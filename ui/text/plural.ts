/**
 * Returns `singular` when `count` is exactly 1 and `plural` for every other
 * value, 0, negative and fractional counts included.
 */
export function plural(count: number, singular: string, plural: string): string {
  return count === 1 ? singular : plural;
}
