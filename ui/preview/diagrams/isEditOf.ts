// Whether two diagram texts are one text before and after an edit.

/** True when `a` and `b` differ by one edit in the middle: what they share at both ends covers most of them. */
export function isEditOf(a: string, b: string): boolean {
  const shorter = Math.min(a.length, b.length);
  let start = 0;
  while (start < shorter && a[start] === b[start]) start++;
  let end = 0;
  while (end < shorter - start && a[a.length - 1 - end] === b[b.length - 1 - end]) end++;
  return start + end >= Math.max(a.length, b.length) / 2;
}
