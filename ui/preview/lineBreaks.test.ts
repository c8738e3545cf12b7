import { describe, expect, it } from "vitest";
import { countLineBreaks, linesOf } from "./lineBreaks";

describe("lines of a text", () => {
  it.each([
    ["a\nb\nc\n", 2, 1, "b"],
    ["a\nb\nc\n", 1, 2, "a\nb"],
    ["a\nb\nc", 3, 5, "c"],
    ["a\r\nb\r\nc\r\n", 2, 1, "b"],
    ["a\r\nb\r\n", 1, 2, "a\r\nb"],
    ["a\rb\nc", 1, 1, "a\rb"],
    ["a\nb", 4, 1, ""],
  ])("of %j from line %i, %i of them: %j", (text, first, count, expected) => {
    expect(linesOf(text, first, count)).toBe(expected);
  });

  it("counts the line breaks the lines end at", () => {
    expect(countLineBreaks("a\r\nb\rc\n")).toBe(2);
  });
});
