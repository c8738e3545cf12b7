import { describe, expect, it } from "vitest";
import { toggleRenderedTask, toggleTaskAtLine } from "./toggleTaskAtLine";

describe("toggleTaskAtLine", () => {
  it.each([
    ["ticks an open box", "- [ ] task", 1, "- [x] task"],
    ["clears a ticked box", "- [x] task", 1, "- [ ] task"],
    ["clears an upper-case tick", "* [X] done", 1, "* [ ] done"],
    ["plus marker", "+ [ ] task", 1, "+ [x] task"],
    ["numbered with a dot", "1. [ ] first", 1, "1. [x] first"],
    ["numbered with a parenthesis", "3) [X] done", 1, "3) [ ] done"],
    ["nested item keeps its indent", "- [ ] a\n  - [ ] b", 2, "- [ ] a\n  - [x] b"],
    ["tab indent and wide gap", "\t-   [x] t", 1, "\t-   [ ] t"],
    ["only the named line changes", "- [ ] a\n- [ ] b\n- [ ] c", 2, "- [ ] a\n- [x] b\n- [ ] c"],
    ["only the first box on the line", "- [ ] a [ ] b", 1, "- [x] a [ ] b"],
    ["Windows line ending kept", "- [ ] a\r\n- [ ] b\r\n", 2, "- [ ] a\r\n- [x] b\r\n"],
  ])("%s", (_name, text, line, expected) => {
    expect(toggleTaskAtLine(text, line)).toBe(expected);
  });

  it.each([
    ["a line without a box", "- plain item", 1],
    ["a box without a list marker", "[ ] loose", 1],
    ["a task inside a block quote", "> - [ ] a", 1],
    ["a marker without a space", "-[ ] a", 1],
    ["another character in the box", "- [-] a", 1],
    ["line 0", "- [ ] a", 0],
    ["a line past the end", "- [ ] a", 2],
    ["a negative line", "- [ ] a", -1],
    ["a fractional line", "- [ ] a", 1.5],
  ])("leaves the text unchanged for %s", (_name, text, line) => {
    expect(toggleTaskAtLine(text, line)).toBe(text);
  });

  it("toggles exactly the line the caller names, even inside a code fence", () => {
    // Lines come from the rendered boxes, which never sit in a fence; the function trusts them.
    const text = "```\n- [ ] shown as code\n```\n- [ ] real";
    expect(toggleTaskAtLine(text, 4)).toBe("```\n- [ ] shown as code\n```\n- [x] real");
  });

  it("is its own inverse", () => {
    const text = "intro\n\n1. [ ] one\n2. [x] two";
    expect(toggleTaskAtLine(toggleTaskAtLine(text, 3), 3)).toBe(text);
    expect(toggleTaskAtLine(toggleTaskAtLine(text, 4), 4)).toBe(text);
  });
});

describe("toggleRenderedTask", () => {
  it.each<[string, string, string, number, string | null]>([
    ["the page shows the current text", "- [ ] a\n- [ ] b", "- [ ] a\n- [ ] b", 2, "- [ ] a\n- [x] b"],
    ["a line was added above since", "- [ ] new\n- [ ] a\n- [ ] b", "- [ ] a\n- [ ] b", 2, null],
    ["the page is another document's", "- [ ] other", "- [ ] mine", 1, null],
    ["the page is still blank", "- [ ] a", "", 1, null],
  ])("%s", (_name, current, rendered, line, expected) => {
    expect(toggleRenderedTask(current, rendered, line)).toBe(expected);
  });
});
