import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

// Texts that open, or seem to open, with front matter, for every part of the program that
// reads front matter to be tested on.

/** The CommonMark text itself, whose metadata block is closed by "...". */
export const commonMarkText = readFileSync(createRequire(import.meta.url).resolve("commonmark-spec/spec.txt"), "utf8");
const OPENING_LINES = commonMarkText.split("\n").slice(0, 40).join("\n");
const METADATA = commonMarkText.slice(0, commonMarkText.indexOf("\n...\n") + 5);

/**
 * Each case: its name, the text, and the front matter the text opens with (the text up to
 * where the body starts), or null where the text has none.
 */
export const frontMatterCases: ReadonlyArray<[string, string, string | null]> = [
  ["YAML closed by ---", "---\ntitle: Notes\ntags: [a, b]\n---\n# Body\n", "---\ntitle: Notes\ntags: [a, b]\n---\n"],
  ["YAML closed by ...", "---\ntitle: Notes\n...\n\n# Body\n", "---\ntitle: Notes\n...\n"],
  ["the first closing line counts", "---\na: 1\n...\ntext\n\n---\nmore\n", "---\na: 1\n...\n"],
  ["fences with trailing spaces and tabs", "--- \t\na: 1\n...  \nText\n", "--- \t\na: 1\n...  \n"],
  ["a block that ends the text", "---\na: 1\n---", "---\na: 1\n---"],
  ["CRLF line ends", "---\r\ntitle: x\r\n---\r\nBody\r\n", "---\r\ntitle: x\r\n---\r\n"],
  ["CR line ends", "---\rtitle: x\r---\rBody\r", "---\rtitle: x\r---\r"],
  ["a byte order mark first", "\uFEFF---\na: 1\n---\nText\n", "\uFEFF---\na: 1\n---\n"],
  ["a --- inside a block scalar", "---\nnotes: |\n  ---\n  ...\n  more\n---\nBody\n", "---\nnotes: |\n  ---\n  ...\n  more\n---\n"],
  ["folded block scalars with indicators", "---\na: >-\n  one\n\n  two\nb: |2+\n   x\n---\n", "---\na: >-\n  one\n\n  two\nb: |2+\n   x\n---\n"],
  ["nested mappings and sequences", "---\nauthor:\n  name: A\n  links:\n    - x\n    - y\ntags:\n- one\n- two\n---\n", "---\nauthor:\n  name: A\n  links:\n    - x\n    - y\ntags:\n- one\n- two\n---\n"],
  ["quoted keys and values, comments, blank lines", '---\n# meta\n"quoted key": "v: w"\n\'it\'\'s\': \'x\' # note\n\nplain key: plain value # c\n---\n', '---\n# meta\n"quoted key": "v: w"\n\'it\'\'s\': \'x\' # note\n\nplain key: plain value # c\n---\n'],
  ["a value on the following lines", "---\nabstract:\n  A long text\n  over lines.\n---\n", "---\nabstract:\n  A long text\n  over lines.\n---\n"],
  ["the CommonMark text's own beginning", OPENING_LINES, METADATA],
  ["empty quoted values and a blank line before the closing fence", "---\nname: Report\ntitle: ''\nlabels: \"\"\n\n---\n\n**Before**\n", "---\nname: Report\ntitle: ''\nlabels: \"\"\n\n---\n"],
  ["a blog post's metadata, a placeholder in it", "---\ntitle: My Blog Post\ndate: {{date}}\ntags: []\n---\n\n# My Blog Post\n", "---\ntitle: My Blog Post\ndate: {{date}}\ntags: []\n---\n"],
  ["front matter, then a rule and a heading underline", "---\na: 1\n---\n---\nb: 2\n---\n\nText.\n", "---\na: 1\n---\n"],
  ["TOML", '+++\ntitle = "x"\ndraft = false\n+++\nBody\n', '+++\ntitle = "x"\ndraft = false\n+++\n'],
  ["TOML tables, dotted keys, arrays over lines, multi-line strings", '+++\n[params]\nsite.name = \'S\'\ntags = [\n  "a", # first\n  "b",\n]\n[[menu]]\ntext = """\n+++ not a fence\n"""\n+++\n', '+++\n[params]\nsite.name = \'S\'\ntags = [\n  "a", # first\n  "b",\n]\n[[menu]]\ntext = """\n+++ not a fence\n"""\n+++\n'],
  ["TOML after a byte order mark, CRLF", "\uFEFF+++\r\na = 1\r\n+++\r\n", "\uFEFF+++\r\na = 1\r\n+++\r\n"],
  ["a block never closed", "---\ntitle: x\nauthor: y\n", null],
  ["an opening fence alone", "---", null],
  ["an opening fence and a line ending", "---\n", null],
  ["words that are no mapping", "---\nJust some words\n---\n", null],
  ["a thematic break, then text and another break", "---\n\nSome text\n\n---\n\nMore\n", null],
  ["a rule and a heading underline", "---\nFoo\n---\n", null],
  ["a thematic break, then headings and more breaks", "---\n\n# One\n\ntext\n\n---\n\n## Two\n\n---\n\nend\n", null],
  ["an empty block", "---\n---\nText\n", null],
  ["a block of blank lines", "---\n\n---\n", null],
  ["a block of comments only", "---\n# Title\n---\n", null],
  ["a top-level sequence", "---\n- a\n- b\n---\n", null],
  ["a sequence after a key with a value", "---\na: 1\n- b\n---\n", null],
  ["a second colon in a plain value", "---\nnote: see: this\n---\n", null],
  ["text after a quoted value", '---\ntitle: "a" b\n---\n', null],
  ["a bad block scalar header", "---\na: |x\n  y\n---\n", null],
  ["an indented first line", "---\n  a: 1\n---\n", null],
  ["indentation by a tab", "---\na:\n\tb: 1\n---\n", null],
  ["a key without a space after its colon", "---\na:1\n---\n", null],
  ["a comment before the colon", "---\na #b: c\n---\n", null],
  ["a reserved indicator in a value", "---\na: @b\n---\n", null],
  ["four hyphens", "----\na: 1\n----\n", null],
  ["words after the opening fence", "--- yaml\na: 1\n---\n", null],
  ["an indented opening fence", " ---\na: 1\n---\n", null],
  ["a blank line first", "\n---\na: 1\n---\n", null],
  ["YAML closed by +++", "---\na: 1\n+++\n", null],
  ["TOML closed by ---", "+++\na = 1\n---\n", null],
  ["TOML that is no key and value", "+++\nhello world\n+++\n", null],
  ["a TOML value that is no value", "+++\na = b\n+++\n", null],
  ["a TOML array left open", "+++\na = [1,\n+++\n", null],
  ["a TOML string left open on its line", '+++\na = "x\n+++\n', null],
  ["an empty TOML block", "+++\n+++\n", null],
  ["an empty text", "", null],
];

// Lines that front matter is made of, lines that end it and lines that are none of it.
const LINES = ["---\n", "---\n", "...\n", "+++\n", "+++\n", "a: 1\n", "a: 1\n", "b:\n", "  - x\n", "- y\n", "c = 2\n", "c = 2\n", "[t]\n", "\n", "Text\n", "# c\n", "x: |\n", "  ---\n", "  --- \n", "\t\n", "k", "\r\n", "\r"];

/**
 * Random texts that open with a fence (or not) and are made of front matter's lines, so that
 * whether they open with front matter changes often from one to the next; the same series for
 * the same seed. `below(count)` gives the series' next number below `count`, and `line()` one
 * of those lines, for edits.
 */
export function frontMatterLikeTexts(seed: number) {
  let state = seed;
  const below = (count: number) => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    // The high bits: the low ones of this generator repeat with a short period.
    return (state >> 16) % count;
  };
  const line = () => LINES[below(LINES.length)]!;
  const lines = (count: number) => Array.from({ length: count }, line).join("");
  return {
    below,
    line,
    text() {
      const opening = ["---\n", "+++\n", "\uFEFF---\n", ""][below(4)]!;
      return opening + lines(below(5)) + (below(2) ? opening.replace("\uFEFF", "") : "") + lines(below(4));
    },
  };
}
