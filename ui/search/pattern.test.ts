import { describe, expect, it } from "vitest";
import { matchLines } from "./matchLines";
import { buildPattern, fileFilterFor, NO_OPTIONS, type SearchOptions } from "./pattern";

const opts = (over: Partial<SearchOptions> = {}): SearchOptions => ({ ...NO_OPTIONS, ...over });

/** The matched texts of `query` in `line`, as the search collects them. */
function found(query: string, options: SearchOptions, line: string): string[] | null {
  const pattern = buildPattern(query, options);
  if (!pattern) return null;
  return matchLines(line, pattern, 100).map((m) => line.slice(m.matchStart, m.matchStart + m.matchLength));
}

describe("buildPattern", () => {
  it.each([
    ["literal dot matches only itself", "a.b", opts(), "a.b axb", ["a.b"]],
    ["a regex dot matches any character", "a.b", opts({ regex: true }), "a.b axb", ["a.b", "axb"]],
    ["every special character is literal", "(a+b)*[c]{2}^$|\\?", opts(), "x(a+b)*[c]{2}^$|\\?x", ["(a+b)*[c]{2}^$|\\?"]],
    ["case is ignored by default", "Note", opts(), "note NOTE Note", ["note", "NOTE", "Note"]],
    ["case can be required", "Note", opts({ caseSensitive: true }), "note NOTE Note", ["Note"]],
    ["whole word needs boundaries", "cat", opts({ wholeWord: true }), "cat concat cats cat_ (cat)", ["cat", "cat"]],
    ["whole word wraps an alternation", "a|b", opts({ wholeWord: true, regex: true }), "ab a b", ["a", "b"]],
    // é is no word character, so no boundary follows it before the blank.
    ["whole word ending in a non-ASCII letter", "café", opts({ wholeWord: true }), "un café noir", []],
    ["non-ASCII letters fold among themselves", "é", opts(), "É é", ["É", "é"]],
    // The host leaves out files by ASCII text alone, which relies on this.
    ["ASCII letters never match non-ASCII look-alikes", "sk", opts(), "ſk s\u212a SK", ["SK"]],
    ["groups and classes in regex mode", "(\\d+)-x", opts({ regex: true }), "12-x 3-y", ["12-x"]],
  ])("%s", (_name, query, options, line, expected) => {
    expect(found(query, options, line)).toStrictEqual(expected);
  });

  it.each([
    ["an empty query", "", opts()],
    ["an empty expression", "", opts({ regex: true })],
    ["an unclosed group", "(ab", opts({ regex: true })],
    ["a dangling quantifier", "*x", opts({ regex: true })],
    ["a bad range", "[z-a]", opts({ regex: true })],
  ])("gives nothing for %s", (_name, query, options) => {
    expect(buildPattern(query, options)).toBeNull();
  });

  it("compiles globally without multi-line, dot-all or Unicode mode", () => {
    expect(buildPattern("x", opts())!.flags).toBe("gi");
    expect(buildPattern("x", opts({ caseSensitive: true }))!.flags).toBe("g");
  });
});

describe("fileFilterFor", () => {
  // Each pattern against texts where some line matches: the filter must never drop such a file.
  const texts = ["foo\r\nbar", "x\nfoo", "bar\nfoo bar\n", "\n\n", "end foo", "foo\rx", "a\u2028foo"];
  it.each([
    ["^foo", { regex: true }],
    ["foo$", { regex: true }],
    ["^$", { regex: true }],
    ["\\bbar\\b", { regex: true }],
    ["^", { regex: true }],
    ["foo(?![\\s\\S])", { regex: true }],
    ["(?<=^)bar", { regex: true }],
    ["foo", {}],
    ["FOO", { wholeWord: true }],
  ])("never drops a file with a matching line: %s", (query, over) => {
    const pattern = buildPattern(query, opts(over))!;
    const mayMatch = fileFilterFor(pattern);
    for (const text of texts) {
      if (matchLines(text, pattern, 10).length > 0) expect(mayMatch(text), JSON.stringify(text)).toBe(true);
    }
  });

  it("drops a file without any match", () => {
    expect(fileFilterFor(buildPattern("zebra", opts())!)("horse\ncow")).toBe(false);
  });
});
