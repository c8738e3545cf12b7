import { describe, expect, it } from "vitest";
import { blockSource, meaningOf, parseBlocks, reparseBlocks, type MarkdownBlocks } from "./markdownBlocks";

/** What a block list says: each block's source and type. */
function outline(parsed: MarkdownBlocks): Array<[string, string]> {
  return parsed.blocks.map((block, index) => [block.node.type, blockSource(parsed, index)]);
}

describe("meaningOf", () => {
  const meaning = (text: string) => {
    const parsed = parseBlocks(text);
    return parsed.blocks.filter((b) => b.node.type !== "definition").map((b) => meaningOf(b.node, parsed.definitions));
  };

  it.each([
    ["bullet markers", "* a\n* b\n", "- a\n- b\n"],
    ["emphasis markers", "*a* __b__\n", "_a_ **b**\n"],
    ["a reference link and the inline link it stands for", "[x][r]\n\n[r]: https://e.com \"T\"\n", "[x](https://e.com \"T\")\n"],
    ["a collapsed reference image", "![Ridge][]\n\n[ridge]: r.png\n", "![Ridge](r.png)\n"],
    ["words after a fence's language", "```js title=x\na\n```\n", "```js\na\n```\n"],
    ["double and single dollars around inline math", "a $$x$$ b\n", "a $x$ b\n"],
    ["an escaped and a plain bracket", "a \\[b]\n", "a [b]\n"],
  ])("does not tell apart %s", (_name, a, b) => {
    expect(meaning(a)).toEqual(meaning(b));
  });

  it.each([
    ["a loose and a tight list", "- a\n\n- b\n", "- a\n- b\n"],
    ["display math and inline math", "$$\nx\n$$\n", "$x$\n"],
    ["fence languages", "```js\na\n```\n", "```ts\na\n```\n"],
    ["image descriptions", "![Ridge](r.png)\n", "![1.00](r.png)\n"],
    ["table alignments", "| a |\n|:-:|\n| 1 |\n", "| a |\n|---|\n| 1 |\n"],
    ["task states", "- [ ] a\n", "- [x] a\n"],
  ])("tells apart %s", (_name, a, b) => {
    expect(meaning(a)).not.toEqual(meaning(b));
  });
});

describe("parseBlocks", () => {
  it("finds each block's source also after a byte order mark", () => {
    expect(outline(parseBlocks("\uFEFF# Title\n\nText\n"))).toEqual([["heading", "# Title"], ["paragraph", "Text"]]);
  });
});

describe("reparseBlocks", () => {
  const BASE = "# Title\n\nFirst para.\n\n- a\n- b\n\n```js\nlet a;\n```\n\nLast para.\n";

  it.each([
    ["a key at the end of a paragraph", BASE.replace("First para.", "First para.q")],
    ["a key at the very start", `q${BASE}`],
    ["text before blank lines at the start", `q\n\n\n${BASE.slice(0)}`.replace("q\n\n\n#", "q\n\n\n#")],
    ["a key at the very end", `${BASE}q`],
    ["an opened fence that swallows the rest", BASE.replace("First para.", "```\nFirst para.")],
    ["a paragraph turned into a heading by an underline", BASE.replace("First para.\n", "First para.\n===\n")],
    ["a blank line removed, joining two paragraphs", "One.\n\nTwo.\n\nThree.\n".replace("One.\n\nTwo.", "One.\nTwo.")],
    ["a list item that draws the next paragraph in", "- a\n\n  b\n\nc\n\nd\n".replace("\nc\n", "\n  c\n")],
    ["everything deleted", ""],
    ["a block deleted", BASE.replace("- a\n- b\n\n", "")],
  ])("reads the blocks after %s as a whole parse does", (_name, edited) => {
    const texts = [BASE, "One.\n\nTwo.\n\nThree.\n", "- a\n\n  b\n\nc\n\nd\n"];
    const previous = parseBlocks(texts.find((text) => edited.startsWith(text.slice(0, 2))) ?? BASE);
    expect(outline(reparseBlocks(previous, edited))).toEqual(outline(parseBlocks(edited)));
  });

  it("agrees with a whole parse after many random edits", () => {
    const snippets = ["q", "\n", "\n\n", "- ", "# ", "```\n", "---\n", "> ", "  ", "|a|\n|-|\n", "$$\n", "<div>\n", "1. ", "\n\n\n"];
    let state = 11;
    const next = (below: number) => {
      state = (state * 1103515245 + 12345) % 2 ** 31;
      return state % below;
    };
    // The first line stays: a text that opens with an unclosed "---" or "+++" is read differently
    // further down by the front matter syntax itself, depending on where reading started.
    const START = "Start.\n\n";
    let previous = parseBlocks(START + BASE + "> quote\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n$$\nx\n$$\n");
    for (let round = 0; round < 200; round++) {
      const text = previous.text;
      const at = START.length + next(text.length - START.length + 1);
      const cut = next(3) === 0 ? Math.min(text.length, at + next(6)) : at;
      const edited = text.slice(0, at) + snippets[next(snippets.length)]! + text.slice(cut);
      const incremental = reparseBlocks(previous, edited);
      expect(outline(incremental), JSON.stringify({ text, edited })).toEqual(outline(parseBlocks(edited)));
      previous = incremental;
    }
    // A generous limit: the machine may be busy, and this is no measure of speed.
  }, 60_000);
});
