import { describe, expect, it } from "vitest";
import { lintMarkdown } from "./lintMarkdown";

/** The findings of `text` as "line rule" pairs, which is what most cases are about. */
function found(text: string): string[] {
  return lintMarkdown(text).map((finding) => `${finding.line} ${finding.rule}`);
}

const long = (length: number) => "x".repeat(length);

describe("lintMarkdown findings", () => {
  it.each<[string, string, string[]]>([
    ["a clean document", "# Title\n\nSome text.\n\n- one\n- two\n", []],
    ["the empty text", "", []],
    ["exactly two trailing spaces (a hard break)", "line  \nnext", []],
    ["one trailing space", "line \nnext", ["1 no-trailing-spaces"]],
    ["three trailing spaces", "line   \nnext", ["1 no-trailing-spaces"]],
    ["a trailing tab after spaces", "line  \t", ["1 no-hard-tabs"]],
    ["two blank lines", "a\n\n\nb", ["3 no-multiple-blanks"]],
    ["three blank lines: one finding, on the second", "a\n\n\n\nb", ["3 no-multiple-blanks"]],
    ["blank lines of white space", "a\n \n\t\nb", ["3 no-multiple-blanks"]],
    ["two runs of blanks", "a\n\n\nb\n\n\nc", ["3 no-multiple-blanks", "6 no-multiple-blanks"]],
    ["a fenced block between blank lines breaks the run", "a\n\n```js\nx\n```\n\nb", []],
    ["blank lines inside a fence", "```js\n\n\n\n```", []],
    ["a fence with a language", "```ts\nconst a = 1;\n```", []],
    ["a bare fence: opening line only", "```\ncode\n```", ["1 fenced-code-language"]],
    ["a bare tilde fence", "~~~\ncode\n~~~", ["1 fenced-code-language"]],
    ["an indented bare fence", "  ```  \ncode\n  ```", ["1 fenced-code-language"]],
    ["four backticks leave one after the first three", "````\ncode\n````", []],
    ["a tilde line does not close a backtick fence", "```js\n~~~\n#bad\n```\n# Title", []],
    ["lines inside a fence are not checked", "```js\n#\n\tx   \n- a\n* b\n```", []],
    ["an unclosed fence hides the rest", "```js\n#\n\n\n", []],
    ["a hard tab", "a\tb", ["1 no-hard-tabs"]],
    ["H1 then H3", "# One\n### Three", ["2 heading-increment"]],
    ["H2 then H3 then H5", "## A\n### B\n##### C", ["3 heading-increment"]],
    ["going back up never jumps", "# A\n## B\n### C\n# D\n## E", ["4 single-h1"]],
    ["an H3 as the first heading", "### Start\ntext", []],
    ["a second and third H1", "# A\n# B\n# C", ["2 single-h1", "3 single-h1"]],
    ["a hash followed by a word", "#word", []],
    ["seven hashes", "####### seven", []],
    ["two hashes alone", "##", ["1 heading-space"]],
    ["six hashes alone after an H5", "##### Five\n######", ["2 heading-space"]],
    ["two hashes and a space", "## ", ["1 no-trailing-spaces"]],
    ["heading punctuation", "# A.\n## B,\n## C;\n## D:\n## E!\n## F?", [
      "1 heading-punctuation", "2 heading-punctuation", "3 heading-punctuation", "4 heading-punctuation",
      "5 heading-punctuation",
    ]],
    ["punctuation before a closing hash", "# Done. #", []],
    ["list markers after a first \"-\"", "- a\n- b\n\n* c\n\n1. x\n  + d\n- e", ["4 ul-style", "7 ul-style"]],
    ["a thematic break counts as a list line", "- a\n\n* * *", ["3 ul-style"]],
    ["a marker without white space is no bullet", "- a\n*emphasis*\n+1", []],
    ["an empty link and an empty image", "[a]()\n![x]( )", ["1 no-empty-links", "2 no-empty-links"]],
    ["an image without alt text", "![](pic.png)\n![ ](pic.png)", ["1 img-alt", "2 img-alt"]],
    ["a line of 120 characters", long(120), []],
    ["a line of 121 characters", long(121), ["1 line-length"]],
    ["a front-matter block is plain text", "---\ntitle: x \n---", ["2 no-trailing-spaces"]],
  ])("%s", (_name, text, expected) => {
    expect(found(text)).toEqual(expected);
  });

  it("reports the findings of one line in rule order", () => {
    const heading = `### Title\t![]() ${long(120)}!   `;
    expect(found(`- first\n# Top\n${heading}\n* [a]() `)).toEqual([
      "3 no-trailing-spaces",
      "3 no-hard-tabs",
      "3 heading-increment",
      "3 heading-punctuation",
      "3 no-empty-links",
      "3 img-alt",
      "3 line-length",
      "4 no-trailing-spaces",
      "4 ul-style",
      "4 no-empty-links",
    ]);
  });
});

describe("lintMarkdown messages and severities", () => {
  it.each([
    ["fenced-code-language", "info", "Fenced code block has no language specified.", "```"],
    ["no-multiple-blanks", "info", "Multiple consecutive blank lines.", "a\n\n"],
    ["no-trailing-spaces", "warning", "Trailing whitespace.", "a "],
    ["no-hard-tabs", "info", "Line contains a hard tab; use spaces.", "a\tb"],
    ["heading-space", "warning", "Add a space after the # in a heading.", "#"],
    ["single-h1", "info", "Multiple top-level (H1) headings.", "# A\n# B"],
    ["heading-increment", "warning", "Heading level jumps from H1 to H3.", "# A\n### B"],
    ["heading-increment", "warning", "Heading level jumps from H2 to H6.", "## A\n###### B"],
    ["heading-punctuation", "info", "Heading ends with punctuation.", "# A:"],
    ["ul-style", "info", 'Inconsistent list marker "+" (expected "-").', "- a\n+ b"],
    ["ul-style", "info", 'Inconsistent list marker "-" (expected "*").', "* a\n - b"],
    ["no-empty-links", "warning", "Link or image has an empty URL.", "[a]()"],
    ["img-alt", "info", "Image is missing alt text.", "![](x.png)"],
    ["line-length", "info", "Line exceeds 120 characters (121).", long(121)],
    ["line-length", "info", "Line exceeds 120 characters (300).", long(300)],
  ])("%s (%s): %s", (rule, severity, message, text) => {
    // Every case ends with the line that holds its finding.
    const line = text.split("\n").length;
    expect(lintMarkdown(text).filter((finding) => finding.rule === rule)).toEqual([{ line, rule, severity, message }]);
  });
});
