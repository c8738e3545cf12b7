import { describe, expect, it } from "vitest";
import { matchLines } from "./matchLines";
import { buildPattern, NO_OPTIONS } from "./pattern";
import { requiredTextOf } from "./requiredText";

const literal = NO_OPTIONS;
const regex = { ...NO_OPTIONS, regex: true };

describe("requiredTextOf", () => {
  it.each([
    ["hello", literal, "hello"],
    ["a.b", literal, "a.b"],
    ["naïve approach", literal, "ve approach"],
    ["日本語", literal, null],
    ["quasar", regex, "quasar"],
    ["need.e", regex, "need"],
    ["colou?r", regex, "colo"],
    ["ab*cd", regex, "cd"],
    ["ab+cd", regex, "ab"],
    ["x{0,2}yz", regex, "yz"],
    ["x{00}yz", regex, "yz"],
    ["wx{2}yz", regex, "wx"],
    ["a{b", regex, "a{b"],
    ["\\.md\\b", regex, ".md"],
    ["\\u0041BC", regex, null],
    ["\\u0041 BC", regex, " BC"],
    ["\\d{3}-\\d{4}", regex, "-"],
    ["(ab|cd)ef", regex, "ef"],
    ["[abc]xyz[^q]", regex, "xyz"],
    ["cat|dog", regex, null],
    ["^$", regex, null],
    ["(?<=foo)bar", regex, "bar"],
    ["\\k<n>(?<n>x)yy", regex, "yy"],
  ])("%s", (query, options, expected) => {
    expect(requiredTextOf(query, options)).toBe(expected);
  });

  // Every line that matches must contain the text (ASCII letters compared without case),
  // otherwise the host would leave out a file that holds a match.
  const lines = ["colour and color", "colr", "AB cd abcd abbbcd acd", "1234-5678 12-34", "x.md y.MD", "aaaa{b", "yz xyz xxyz", "foobar bar", "efab cdef", "xyzq xyz!"];
  it.each(["colou?r", "ab*cd", "ab+cd", "x{0,2}yz", "a{b", "\\.md\\b", "\\d{3}-\\d{4}", "(ab|cd)ef", "[abc]?xyz[^q]", "(?<=foo)bar", "AB?C?D"])(
    "never leaves out a line that %s matches",
    (query) => {
      const pattern = buildPattern(query, regex)!;
      const required = requiredTextOf(query, regex);
      for (const line of lines) {
        if (matchLines(line, pattern, 10).length === 0 || required === null) continue;
        expect(line.toLowerCase(), query).toContain(required.toLowerCase());
      }
    },
  );
});
