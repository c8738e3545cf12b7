import { describe, expect, it } from "vitest";
import { matchLines } from "./matchLines";
import { buildPattern, NO_OPTIONS } from "./pattern";

const literal = (query: string) => buildPattern(query, NO_OPTIONS)!;
const regex = (query: string) => buildPattern(query, { ...NO_OPTIONS, regex: true })!;

describe("matchLines", () => {
  it("gives lines, UTF-16 columns and match extents", () => {
    const text = "first line\n  😀 find me\r\nlast find";
    expect(matchLines(text, literal("find"), 50)).toStrictEqual([
      { line: 2, column: 6, text: "  😀 find me\r", matchStart: 5, matchLength: 4 },
      { line: 3, column: 6, text: "last find", matchStart: 5, matchLength: 4 },
    ]);
  });

  it("lists every match of a line left to right", () => {
    expect(matchLines("aXaXa", literal("a"), 50).map((m) => m.column)).toStrictEqual([1, 3, 5]);
  });

  it("gives a lone caret one match per line, each one character wide", () => {
    const matches = matchLines("one\ntwo\r\n\nfour\n", regex("^"), 50);
    expect(matches.map((m) => [m.line, m.column, m.matchLength])).toStrictEqual([
      [1, 1, 1],
      [2, 1, 1],
      [3, 1, 1],
      [4, 1, 1],
      [5, 1, 1],
    ]);
  });

  it("moves one character on after an empty match", () => {
    expect(matchLines("ab", regex("x*"), 50).map((m) => m.column)).toStrictEqual([1, 2, 3]);
  });

  it("keeps 200 characters of a long line and still places a match beyond them", () => {
    const line = `${"x".repeat(250)}needle`;
    const [match] = matchLines(line, literal("needle"), 50);
    expect(match.text).toBe("x".repeat(200));
    expect(match).toMatchObject({ line: 1, column: 251, matchStart: 250, matchLength: 6 });
  });

  it.each([
    [80, 50, 50],
    [80, 7, 7],
    [3, 50, 3],
  ])("with %i occurrences and room for %i it collects %i", (occurrences, limit, expected) => {
    const text = Array.from({ length: occurrences }, (_, i) => `word ${i}`).join("\n");
    expect(matchLines(text, literal("word"), limit)).toHaveLength(expected);
  });

  it("matches within a line only, never across a line feed", () => {
    expect(matchLines("a\nb", regex("a\\sb"), 50)).toStrictEqual([]);
  });
});
