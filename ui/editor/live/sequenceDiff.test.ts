import { describe, expect, it } from "vitest";
import { matchSequences } from "./sequenceDiff";

/** Length of a longest common subsequence, the slow and obvious way. */
function lcsLength(a: readonly string[], b: readonly string[]): number {
  const table = Array.from({ length: a.length + 1 }, () => new Array<number>(b.length + 1).fill(0));
  for (let i = a.length - 1; i >= 0; i--) {
    for (let j = b.length - 1; j >= 0; j--) {
      table[i]![j] = a[i] === b[j] ? table[i + 1]![j + 1]! + 1 : Math.max(table[i + 1]![j]!, table[i]![j + 1]!);
    }
  }
  return table[0]![0]!;
}

function expectValidMatch(a: readonly string[], b: readonly string[], pairs: Array<[number, number]>): void {
  pairs.forEach(([i, j], index) => {
    expect(a[i]).toBe(b[j]);
    if (index > 0) {
      const [pi, pj] = pairs[index - 1]!;
      expect(i).toBeGreaterThan(pi);
      expect(j).toBeGreaterThan(pj);
    }
  });
}

/** A small deterministic random source, so that a failure can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

describe("matchSequences", () => {
  it.each([
    ["equal sequences", "abcde", "abcde", [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]],
    ["nothing on one side", "", "abc", []],
    ["nothing in common", "abc", "xyz", []],
    ["an insertion", "abde", "abcde", [[0, 0], [1, 1], [2, 3], [3, 4]]],
    ["a deletion", "abcde", "abde", [[0, 0], [1, 1], [3, 2], [4, 3]]],
    ["a replacement", "abcde", "abXde", [[0, 0], [1, 1], [3, 3], [4, 4]]],
    ["changes at both ends", "abcde", "XbcdY", [[1, 1], [2, 2], [3, 3]]],
  ])("pairs the equal elements of %s", (_name, a, b, pairs) => {
    expect(matchSequences([...a], [...b])).toEqual(pairs);
  });

  it("finds a longest common subsequence of many random pairs of sequences", () => {
    const next = random(7);
    for (let round = 0; round < 300; round++) {
      const make = () => Array.from({ length: Math.floor(next() * 14) }, () => "abcd"[Math.floor(next() * 4)]!);
      const a = make();
      const b = make();
      const pairs = matchSequences(a, b);
      expectValidMatch(a, b, pairs);
      expect(pairs.length, `${a.join("")} / ${b.join("")}`).toBe(lcsLength(a, b));
    }
  });

  it("keeps the common start and end of long sequences that differ everywhere in between", () => {
    const middle = (tag: string) => Array.from({ length: 5_000 }, (_, index) => `${tag}${index}`);
    const a = ["head", ...middle("a"), "tail"];
    const b = ["head", ...middle("b"), "tail"];
    expect(matchSequences(a, b)).toEqual([[0, 0], [a.length - 1, b.length - 1]]);
  });
});
