import { describe, expect, it } from "vitest";
import { resplitBlocks, splitBlocks, type SplitText } from "./splitBlocks";

/** The first line of every block of `text`. */
function starts(text: string): number[] {
  return splitBlocks(text, 0).map((block) => block.line);
}

describe("splitBlocks", () => {
  it.each<[string, string, number[]]>([
    ["paragraphs", "a\n\nb\n\nc", [1, 3, 5]],
    ["no cut without a blank line", "a\nb\n# c", [1]],
    ["no cut before an indented line", "a\n\n    code\n\nb", [1, 5]],
    ["list items stay together", "- a\n\n- b\n\n1. c\n\npara", [1, 7]],
    ["a list after a paragraph is cut off", "para\n\n- a\n\n- b", [1, 3]],
    ["inside a fence", "```\na\n\nb\n```\n\nc", [1, 7]],
    ["a fence opened and not closed runs to the end", "a\n\n```\n\nb\n\nc", [1, 3]],
    ["a tilde fence is not closed by backticks", "~~~\n\n```\n\nx\n~~~\n\ny", [1, 8]],
    ["display math", "$$\na\n\nb\n$$\n\nc", [1, 7]],
    ["front matter with blank lines", "---\na: 1\n\nb: 2\n---\n\nbody\n\nmore", [1, 7, 9]],
    ["front matter closed by three dots", "---\na: 1\n...\n\nbody\n\n---\n\nmore", [1, 5, 9]],
    ["a first rule is no front matter", "---\n\nbody\n\n---\n\nmore", [1, 3, 7]],
    ["a block never closed is no front matter", "---\na: 1\n\nb: 2\n", [1, 4]],
    ["front matter with CRLF line ends", "---\r\na: 1\r\n---\r\n\r\nbody\r\n\r\nmore", [1, 5, 7]],
    ["front matter whose lines end in a carriage return alone", "---\ra: 1\r---\r\r- [ ] task\r\rmore", [1, 5, 7]],
    ["a rule line never starts a block", "a\n\n---\n\nb", [1, 5]],
    ["HTML left open", "<div>\n\n*x*\n\n</div>\n\nafter", [1, 7]],
    ["a comment over blank lines", "<!--\n\nx\n\n-->\n\nafter", [1, 7]],
    ["a tag inside inline code does not hold", "`<div>` a\n\nb", [1, 3]],
    ["footnotes are cut like any text", "a[^1]\n\nb\n\n[^1]: note", [1, 3, 5]],
    ["no cut inside a footnote's definition", "[^1]: note\n\n    more\n\n- [ ] x\n\nb", [1, 5, 7]],
    ["no cut right after a note whose fence is left open", "x[^1]\n\n[^1]: ```\n\n\nb\n\nc", [1, 3, 8]],
    ["no cut right after a note whose list's fence is left open", "[^1]: - ```\n      a\n\nb\n\nc", [1, 6]],
    ["a fence of a note in a block quote ends with the quote", "> [^1]: ```\n>     a\n\nb\n\nc", [1, 4, 6]],
    ["a fence of a block quote ends with the quote", "> ```\n> a\n\nb\n\nc", [1, 4, 6]],
    ["a fence closed in a list item", "- ```\n  a\n  ```\n\nb\n\nc", [1, 5, 7]],
    ["no cut right after a list item whose fence is left open", "- ```\n  a\n\nb\n\nc", [1, 6]],
    ["a list item's fence left open before a fence of the document", "- a\n\n  ```\n\nb\n\n```\n\nc\n```\n\nd", [1, 7, 12]],
    ["a fence in a list item that may have ended is read both ways", "- a\nlazy\n\n  ```\n\nx\n\n```\n\ny\n```\n\nz", [1]],
    ["a fence in a nested list item", "1. a\n\n   - ```\n     b\n\n   c\n\nd\n\ne", [1, 8, 10]],
    ["a fence opened on a line ending in CRLF", "a\r\n\r\n```\r\n\nb\n```\n\nc", [1, 3, 8]],
  ])("%s", (_name, text, expected) => {
    expect(starts(text)).toEqual(expected);
  });

  it("cuts no block shorter than asked where the text allows", () => {
    const paragraph = `${"word ".repeat(40)}\n\n`;
    const blocks = splitBlocks(paragraph.repeat(50), 1_000);
    expect(blocks.length).toBeGreaterThan(5);
    for (const block of blocks.slice(0, -1)) expect(block.text.length).toBeGreaterThanOrEqual(1_000);
  });

  it("moves only the cuts next to an edit", () => {
    // Short paragraphs: a cut is possible before every line.
    const text = Array.from({ length: 3_000 }, (_, n) => `Part ${n}.\n\n`).join("");
    const before = splitBlocks(text, 1_000).map((block) => block.text);
    const at = text.indexOf("Part 1500.");
    const after = splitBlocks(`${text.slice(0, at)}an edit ${text.slice(at)}`, 1_000).map((block) => block.text);
    const changed = after.filter((block) => !before.includes(block));
    expect(before.length).toBeGreaterThan(20);
    expect(changed.length).toBeLessThanOrEqual(2);
  });

  it("keeps every character of the text, in order", () => {
    const text = "---\nx: 1\n---\n\n# A\r\n\r\npara\n\n\n- a\n\n- b\n\n```\n\n```\n\nend";
    expect(splitBlocks(text, 0).map((block) => block.text).join("")).toBe(text);
  });
});

describe("resplitBlocks", () => {
  // Pieces that change how the text around them is cut.
  const pieces = [
    "x", "\n", "\n\n", "# Head\n\n", "```\n", "~~~\n\n", "$$\n", "<div>\n\n", "</div>\n", "<!--\n\n",
    "-->\n", "- item\n\n", "  indented\n", "[ref]: /target\n", "---\n", "\r\n", "text [ref] more\n\n",
    "- ```\n", "  ```\n", "> ```\n", "  <pre>\n", "\r",
  ];
  const paragraphs = Array.from({ length: 160 }, (_, n) =>
    [`Paragraph ${n} ${"word ".repeat(n % 9)}`, n % 7 === 0 ? "```\ncode\n\n```" : "", n % 11 === 0 ? "- a\n\n- b" : ""]
      .filter(Boolean)
      .join("\n\n"),
  );
  const base = `${paragraphs.join("\n\n")}\n`;

  function random(seed: number): () => number {
    let state = seed;
    return () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
  }

  it.each([0, 300, 2_000])("cuts exactly as a whole new cut after each of many edits (blocks of %i)", (minChars) => {
    const next = random(minChars + 7);
    let previous: SplitText = { text: base, blocks: splitBlocks(base, minChars) };
    for (let step = 0; step < 300; step++) {
      const text = previous.text;
      const at = Math.floor(next() * (text.length + 1));
      const remove = next() < 0.4 ? Math.floor(next() * 40) : 0;
      const insert = next() < 0.8 ? pieces[Math.floor(next() * pieces.length)] : "";
      const edited = text.slice(0, at) + insert + text.slice(at + remove);
      const blocks = resplitBlocks(previous, edited, minChars);
      expect(blocks, `step ${step}: ${JSON.stringify(insert)} at ${at}, ${remove} removed`).toEqual(
        splitBlocks(edited, minChars),
      );
      previous = { text: edited, blocks };
    }
  });

  it("cuts exactly as a whole new cut after edits that open, close or break front matter", () => {
    const next = random(5);
    const lines = ["---\n", "...\n", "+++\n", "key: value\n", "- item\n", "  more\n", "Foo\n", "\n", "\n\n", "x"];
    const keys = Array.from({ length: 30 }, (_, n) => `k${n}: v${n}\n${n % 3 === 0 ? "\n" : ""}`).join("");
    const start = `---\n${keys}\n# Body\n\n${paragraphs.slice(0, 20).join("\n\n")}\n`;
    let previous: SplitText = { text: start, blocks: splitBlocks(start, 0) };
    for (let step = 0; step < 300; step++) {
      const text = previous.text;
      // Mostly where the front matter is, or would be.
      const at = Math.floor(next() * (next() < 0.7 ? Math.min(text.length, keys.length) : text.length + 1));
      const remove = next() < 0.3 ? Math.floor(next() * 12) : 0;
      const edited = text.slice(0, at) + lines[Math.floor(next() * lines.length)] + text.slice(at + remove);
      const blocks = resplitBlocks(previous, edited, 0);
      expect(blocks, `step ${step}: ${JSON.stringify(edited.slice(0, 200))}`).toEqual(splitBlocks(edited, 0));
      previous = { text: edited, blocks };
    }
  });

  it("cuts again only around a footnote that comes or goes", () => {
    const previous = { text: base, blocks: splitBlocks(base, 300) };
    const withNote = `${base}\n[^1]: note\n`;
    const noted = resplitBlocks(previous, withNote, 300);
    expect(noted).toEqual(splitBlocks(withNote, 300));
    expect(noted.slice(0, -1)).toEqual(previous.blocks.slice(0, -1));
    const without = `${base}\nno note\n`;
    expect(resplitBlocks({ text: withNote, blocks: noted }, without, 300)).toEqual(splitBlocks(without, 300));
  });

  it("keeps the blocks away from an edit", () => {
    const previous = { text: base, blocks: splitBlocks(base, 300) };
    const at = base.indexOf("Paragraph 80");
    const blocks = resplitBlocks(previous, `${base.slice(0, at)}new words ${base.slice(at)}`, 300);
    const kept = blocks.filter((block) => previous.blocks.some((old) => old.text === block.text));
    expect(previous.blocks.length).toBeGreaterThan(10);
    expect(blocks.length - kept.length).toBeLessThanOrEqual(2);
    expect(blocks[0]).toBe(previous.blocks[0]);
    expect(blocks.at(-1)!.text).toBe(previous.blocks.at(-1)!.text);
  });
});
