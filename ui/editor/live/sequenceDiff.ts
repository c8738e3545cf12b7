// Lining up two sequences (blocks of two Markdown texts) by their equal elements. Greedy
// shortest-edit-script search: its cost grows with the number of differences, not with the
// product of the lengths, so a long document with a few changed blocks is cheap.

/** The most differences looked for before the middle of two sequences is left unmatched. */
const MAX_EDITS = 1_000;

/**
 * Pairs of indexes `[i, j]` with `a[i] === b[j]`, increasing in both, forming a longest common
 * subsequence of `a` and `b`. Past `MAX_EDITS` differences only the common start and end of the
 * sequences are paired, which keeps the work bounded on texts with nothing in common.
 */
export function matchSequences<T>(a: readonly T[], b: readonly T[]): Array<[number, number]> {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA--;
    endB--;
  }
  const pairs: Array<[number, number]> = [];
  for (let i = 0; i < start; i++) pairs.push([i, i]);
  for (const [i, j] of middleMatches(a, b, start, endA, endB)) pairs.push([i, j]);
  for (let i = endA, j = endB; i < a.length; i++, j++) pairs.push([i, j]);
  return pairs;
}

/** The matches between `a[lo, endA)` and `b[lo, endB)`, in order. */
function middleMatches<T>(a: readonly T[], b: readonly T[], lo: number, endA: number, endB: number): Array<[number, number]> {
  const n = endA - lo;
  const m = endB - lo;
  if (n === 0 || m === 0) return [];
  const limit = Math.min(n + m, MAX_EDITS);
  const offset = limit + 1;
  // v[k + offset]: the furthest x reached on diagonal k = x - y; one snapshot per edit count.
  const v = new Int32Array(2 * limit + 3);
  const trace: Int32Array[] = [];
  for (let d = 0; d <= limit; d++) {
    trace.push(v.slice(offset - d - 1, offset + d + 2));
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[k - 1 + offset]! < v[k + 1 + offset]!) ? v[k + 1 + offset]! : v[k - 1 + offset]! + 1;
      let y = x - k;
      while (x < n && y < m && a[lo + x] === b[lo + y]) {
        x++;
        y++;
      }
      v[k + offset] = x;
      if (x >= n && y >= m) return backtrack(trace, d, n, m, lo);
    }
  }
  return [];
}

/** Walks the snapshots back from the end, collecting the diagonal runs (the matches). */
function backtrack(trace: Int32Array[], edits: number, n: number, m: number, lo: number): Array<[number, number]> {
  const reversed: Array<[number, number]> = [];
  let x = n;
  let y = m;
  for (let d = edits; d > 0; d--) {
    // trace[d] holds diagonals -d-1 .. d+1 of the state before step d.
    const snapshot = trace[d]!;
    const at = (k: number) => snapshot[k + d + 1]!;
    const k = x - y;
    const previousK = k === -d || (k !== d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
    const previousX = at(previousK);
    const previousY = previousX - previousK;
    const startX = previousK === k + 1 ? previousX : previousX + 1;
    const startY = startX - k;
    while (x > startX && y > startY) reversed.push([lo + --x, lo + --y]);
    x = previousX;
    y = previousY;
  }
  while (x > 0 && y > 0) reversed.push([lo + --x, lo + --y]);
  return reversed.reverse();
}
