import { describe, expect, it } from "vitest";
import { documentStats, goalProgress, readingMinutes } from "./documentStats";

// The definition read literally, to check the counting loop against on odd white space.
function wordsBySplitting(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}

describe("documentStats", () => {
  it.each([
    ["the empty text", "", { words: 0, characters: 0, lines: 0 }],
    ["a single line break", "\n", { words: 0, characters: 1, lines: 2 }],
    ["white space only", " \t \n ", { words: 0, characters: 5, lines: 2 }],
    ["one word", "word", { words: 1, characters: 4, lines: 1 }],
    ["runs of mixed white space", "  one \t two\n\n  three   ", { words: 3, characters: 23, lines: 3 }],
    ["punctuation inside pieces", "# Title\n\n- a, b.c", { words: 5, characters: 17, lines: 3 }],
    ["a trailing line break", "a b\n", { words: 2, characters: 4, lines: 2 }],
    ["carriage returns", "a\r\nb\r\n", { words: 2, characters: 6, lines: 3 }],
    ["non-breaking and ideographic spaces", "a\u00a0b\u3000c\u2003d", { words: 4, characters: 7, lines: 1 }],
    ["a byte order mark", "\ufeffword", { words: 1, characters: 5, lines: 1 }],
    ["characters outside the basic plane", "😀 é", { words: 2, characters: 4, lines: 1 }],
  ])("counts %s", (_name, text, expected) => {
    expect(documentStats(text)).toEqual(expected);
  });

  it("counts words exactly as splitting the trimmed text at runs of white space does", () => {
    const spaces = [" ", "\t", "\n", "\r", "\v", "\f", "\u00a0", "\u1680", "\u2000", "\u200a", "\u2028",
      "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff", "\u200b", "\u180e", "\u0085"];
    for (const space of spaces) {
      const text = `${space}alpha${space}${space}beta${space}`;
      expect(documentStats(text).words, JSON.stringify(space)).toBe(wordsBySplitting(text));
    }
  });
});

describe("readingMinutes", () => {
  it.each([
    [0, 1], [1, 1], [150, 1], [299, 1], [300, 2], [499, 2], [500, 3], [1000, 5], [1099, 5], [1100, 6],
  ])("%i words take %i minute(s)", (words, minutes) => {
    expect(readingMinutes(words)).toBe(minutes);
  });
});

describe("goalProgress", () => {
  it.each([
    [250, 1000, { percent: 25, reached: false }],
    [0, 1000, { percent: 0, reached: false }],
    [5, 1000, { percent: 1, reached: false }],
    [995, 1000, { percent: 100, reached: false }],
    [999, 1000, { percent: 100, reached: false }],
    [1000, 1000, { percent: 100, reached: true }],
    [2500, 1000, { percent: 100, reached: true }],
    [1, 3, { percent: 33, reached: false }],
    [2, 3, { percent: 67, reached: false }],
  ])("%i words of a goal of %i", (words, goal, expected) => {
    expect(goalProgress(words, goal)).toEqual(expected);
  });
});
