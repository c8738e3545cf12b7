import { describe, expect, it } from "vitest";
import { documentStats, goalProgress, readingMinutes, StatsCounter } from "./documentStats";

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

describe("StatsCounter", () => {
  it.each([
    ["a word typed at the end", "one two", "one two three"],
    ["a space that joins two words", "one two", "onetwo"],
    ["a space that splits a word", "onetwo", "one two"],
    ["a letter typed inside a word", "one two", "one tweo"],
    ["a line break typed", "one two", "one\ntwo"],
    ["a line break removed", "a\n\nb", "a\nb"],
    ["everything removed", "one two\n", ""],
    ["a text typed into the empty one", "", " x "],
    ["a word typed before the first", "one", "zero one"],
    ["white space typed before the first word", "one", " one"],
    ["the same text", "one two", "one two"],
  ])("follows %s", (_name, before, after) => {
    const counter = new StatsCounter();
    expect(counter.count(before)).toEqual(documentStats(before));
    expect(counter.count(after)).toEqual(documentStats(after));
  });

  it("stays exact over a long run of edits to a long text", () => {
    let seed = 7;
    const random = (below: number) => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return seed % below;
    };
    const pieces = ["", "a", " ", "\n", "word ", " \t", "x\ny", "\u3000", "😀", "two words"];
    let text = "alpha beta\n".repeat(2_000);
    const counter = new StatsCounter();
    counter.count(text);
    for (let edit = 0; edit < 300; edit++) {
      const from = random(text.length + 1);
      const to = Math.min(text.length, from + [0, 1, 2, 9, 5_000][random(5)]!);
      text = text.slice(0, from) + pieces[random(pieces.length)] + text.slice(to);
      expect(counter.count(text)).toEqual(documentStats(text));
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
