/** How long a start and an end two texts share, the two never overlapping in either text. */
export interface CommonEnds {
  prefix: number;
  suffix: number;
}

/** The lengths of the longest common start of `a` and `b` and, after it, of their common end. */
export function commonEnds(a: string, b: string): CommonEnds {
  const limit = Math.min(a.length, b.length);
  let prefix = 0;
  while (prefix < limit && a.charCodeAt(prefix) === b.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < limit - prefix && a.charCodeAt(a.length - 1 - suffix) === b.charCodeAt(b.length - 1 - suffix)) suffix++;
  return { prefix, suffix };
}
