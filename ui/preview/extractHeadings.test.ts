import { describe, expect, it } from "vitest";
import { commonMarkText } from "../test/frontMatterCases";
import { extractHeadings } from "./extractHeadings";

/** The headings of `text` as [level, text, line]. */
function found(text: string): [number, string, number][] {
  return extractHeadings(text).map((entry) => [entry.level, entry.text, entry.line]);
}

describe("which lines are headings", () => {
  it.each([
    ["a plain heading", "# Title", [[1, "Title", 1]]],
    ["every level from one to six", "# a\n## b\n### c\n#### d\n##### e\n###### f", [
      [1, "a", 1], [2, "b", 2], [3, "c", 3], [4, "d", 4], [5, "e", 5], [6, "f", 6],
    ]],
    ["seven hashes are no heading", "####### x", []],
    ["no space after the hashes", "#Title", []],
    ["a tab after the hashes counts as white space", "#\tTabbed", [[1, "Tabbed", 1]]],
    ["indented by one space", " # Indented", []],
    ["indented by a tab", "\t# Indented", []],
    ["inside a block quote", "> # Quoted", []],
    ["inside a list item", "- # Listed", []],
    ["setext headings are not listed", "Title\n=====\nSub\n---", []],
    ["hashes later in a line", "Text with # in it", []],
    ["an empty text", "", []],
    ["comments in front matter", "---\ntitle: x\n# comment\n---\n# Title", [[1, "Title", 5]]],
    ["comments in front matter closed by three dots", "---\na: 1\n# c\n...\n# A\n\n---\n# B", [[1, "A", 5], [1, "B", 8]]],
    ["comments in TOML front matter", "+++\n# c\na = 1\n+++\r\n## Two", [[2, "Two", 5]]],
    ["a block of comments only is no front matter", "---\n# One\n---", [[1, "One", 2]]],
    ["a block never closed is no front matter", "---\na: 1\n# One\n", [[1, "One", 3]]],
  ])("%s", (_name, text, expected) => {
    expect(found(text)).toEqual(expected);
  });
});

describe("the outline of a text with metadata closed by three dots", () => {
  it("lists the CommonMark text's headings from its first one on", () => {
    const outline = extractHeadings(commonMarkText).map((entry) => [entry.level, entry.text, entry.line, entry.slug]);
    expect(outline.slice(0, 2)).toEqual([
      [1, "Introduction", 9, "introduction"],
      [2, "What is Markdown?", 11, "what-is-markdown"],
    ]);
    expect(outline.filter(([level]) => level === 1).slice(0, 3)).toEqual([
      [1, "Introduction", 9, "introduction"],
      [1, "Preliminaries", 290, "preliminaries"],
      [1, "Blocks and inlines", 825, "blocks-and-inlines"],
    ]);
  });
});

describe("heading text", () => {
  it.each([
    ["surrounding white space trimmed", "##    Spaced out   ", "Spaced out"],
    ["inner white space kept", "# a   b", "a   b"],
    ["a closing hash removed", "# Title #", "Title"],
    ["a longer closing run removed", "# Title ###", "Title"],
    ["white space after the closing run removed", "# Title ##   ", "Title"],
    ["a trailing hash without a space is removed too", "# C#", "C"],
    ["hashes followed by text stay", "# Title #hash", "Title #hash"],
    ["hashes inside the text stay", "# Issue #42 fixed", "Issue #42 fixed"],
    ["more hashes at the start of the text stay", "#  # Inner", "# Inner"],
    ["inline syntax kept", "# **Bold** move", "**Bold** move"],
    ["code and links kept", "## `code` and [link](x.md)", "`code` and [link](x.md)"],
    ["a Windows line ending dropped", "# Title\r", "Title"],
    ["Cyrillic", "# Привет мир", "Привет мир"],
    ["CJK", "# 日本語の見出し", "日本語の見出し"],
    ["Arabic", "# مرحبا بالعالم", "مرحبا بالعالم"],
    ["emoji", "# 🚀 Launch 🎉", "🚀 Launch 🎉"],
  ])("%s", (_name, line, text) => {
    expect(extractHeadings(line).map((entry) => entry.text)).toEqual([text]);
  });

  it.each([
    ["only spaces after two hashes", "##   "],
    ["a hash, a space and three hashes", "# ###"],
    ["hashes and a tab", "###\t"],
    ["a lone hash", "#"],
  ])("no entry for %s", (_name, line) => {
    expect(extractHeadings(line)).toEqual([]);
  });
});

describe("fenced code blocks", () => {
  it.each([
    ["inside a backtick fence", "```\n# no\n```\n# yes", [[1, "yes", 4]]],
    ["inside a tilde fence with an info string", "~~~md\n# no\n~~~\n# yes", [[1, "yes", 4]]],
    ["a tilde line does not close a backtick fence", "```\n~~~\n# no\n```\n# yes", [[1, "yes", 5]]],
    ["a backtick line does not close a tilde fence", "~~~\n```\n# no\n~~~\n# yes", [[1, "yes", 5]]],
    ["four backticks close on three", "````\n# no\n```\n# yes", [[1, "yes", 4]]],
    ["an indented fence line still counts", "   ```js\n# no\n  ```\n# yes", [[1, "yes", 4]]],
    ["a fence line with text after the marker closes too", "```\n# no\n```text\n# yes", [[1, "yes", 4]]],
    ["two backticks are no fence", "``\n# yes", [[1, "yes", 2]]],
    ["one fence after another", "```\n# a\n```\n~~~\n# b\n~~~\n# c", [[1, "c", 7]]],
    ["an unclosed fence hides the rest", "# a\n```\n# b\n## c", [[1, "a", 1]]],
  ])("%s", (_name, text, expected) => {
    expect(found(text)).toEqual(expected);
  });
});

describe("line numbers", () => {
  it.each([
    ["blank lines counted", "\n\n# Third", [[1, "Third", 3]]],
    ["fence lines counted", "```\n```\n## Third", [[2, "Third", 3]]],
    ["Windows line endings", "# Title\r\n## Next\r\n", [[1, "Title", 1], [2, "Next", 2]]],
  ])("%s", (_name, text, expected) => {
    expect(found(text)).toEqual(expected);
  });
});

describe("slugs of the extracted headings", () => {
  it.each([
    ["repeats within one text get -1, -2", "# Intro\n## Intro\n### Intro", ["intro", "intro-1", "intro-2"]],
    ["a written suffix after repeats", "# Intro\n# Intro\n# Intro-1", ["intro", "intro-1", "intro-1-1"]],
    ["punctuation dropped", "# Hello, World!", ["hello-world"]],
    ["accented letters kept", "# Ünïcödé Tëst", ["ünïcödé-tëst"]],
    ["non-Latin scripts kept", "# Привет мир\n# 日本語の見出し", ["привет-мир", "日本語の見出し"]],
    ["emoji dropped, their spaces kept", "# 🚀 Launch", ["-launch"]],
    ["inline syntax dropped from the slug only", "# **Bold** move", ["bold-move"]],
    ["closing hashes are not part of the slug", "# C#", ["c"]],
    ["fenced lines use up no slug", "```\n# Intro\n```\n# Intro", ["intro"]],
  ])("%s", (_name, text, slugs) => {
    expect(extractHeadings(text).map((entry) => entry.slug)).toEqual(slugs);
  });

  it("starts afresh for every text", () => {
    extractHeadings("# Intro");
    expect(extractHeadings("# Intro")[0].slug).toBe("intro");
  });
});

describe("extractHeadings on lines that other separators split", () => {
  it.each([
    ["a carriage return alone", "text\r# not a heading\n# Real"],
    ["a line separator", "text\u2028# not a heading\n# Real"],
  ])("keeps %s inside its line", (_name, text) => {
    expect(extractHeadings(text).map((heading) => heading.text)).toEqual(["Real"]);
  });
});
