import { describe, expect, it } from "vitest";
import { frontMatterCases } from "../../test/frontMatterCases";
import { corpus, generated } from "../../test/markdownCorpus";
import { scanHeadingTexts } from "./headingScan";
import { renderBlock } from "./renderBlock";
import { splitBlocks } from "./splitBlocks";

describe("reading heading texts from a block's source", () => {
  it.each([
    ["plain headings", "# One\n\ntext\n\n## Two words  \n", ["One", "Two words"]],
    ["closing hashes", "# A #\n## B ##   \n### C#\n#\n# #\n", ["A", "B", "C#", "", ""]],
    ["a tab after the hashes, indentation up to three", "#\tTab\n   ### Three", ["Tab", "Three"]],
    ["code spans keep their text", "# Chapter 1: `run()` now\n# ` padded `\n", ["Chapter 1: run() now", "padded"]],
    ["emphasis around whole words", "# A *b* **c d** ***e***\n# *Start* and", ["A b c d e", "Start and"]],
    ["links to plain addresses", "# See [the *guide*](https://example.org/a?b=1#c) and [x](y) now\n", ["See the guide and x now"]],
    ["headings in a fence are code", "```md\n# not\n```\n# yes\n~~~~\n```\n# still code\n~~~~\n", ["yes"]],
    ["an unclosed fence runs to the end", "# a\n```\n# b\n", ["a"]],
    ["a rule after a blank line", "text\n\n---\n\n# after\n", ["after"]],
    ["tables and quotes without hashes", "| # | b |\n|---|---|\n\n> quote\n\n# h\n", ["h"]],
    ["CRLF", "# A\r\n\r\n# B\r\n", ["A", "B"]],
    ["front matter, its comments no headings", "---\ntitle: x\n# comment\n---", []],
    ["front matter closed by three dots, then headings", "---\ntitle: x\n# comment\n...\n# One\n\n## Two", ["One", "Two"]],
    ["TOML front matter, then a heading", "+++\n# comment\na = 1\n+++\n## Two", ["Two"]],
    ["a first rule, then a heading", "---\n\n# One\n", ["One"]],
    ["a first line of plus signs, then a heading", "+++\n# One\n", ["One"]],
  ])("reads %s", (_name, text, texts) => {
    expect(scanHeadingTexts(text)).toEqual(texts);
  });

  it.each([
    ["emphasis inside a word", "# a*b*"],
    ["emphasis left open", "# a *b"],
    ["emphasis of different runs", "# *a**"],
    ["emphasis after punctuation", "# (*a*)"],
    ["underscores", "# a _b_"],
    ["a reference link", "# [a][b]"],
    ["a link with a title", '# [a](b "t")'],
    ["a link in a link", "# [[a](b)](c)"],
    ["an image", "# ![a](b)"],
    ["math", "# $x$"],
    ["an escape", "# a \\#"],
    ["an entity", "# a &amp; b"],
    ["raw HTML anywhere", "text <b>x</b>\n\n# a"],
    ["display math", "$$\n# x\n$$"],
    ["a heading in a list", "- # a"],
    ["a heading in a quote", "> # a"],
    ["indented hashes", "    # code or list"],
    ["a tab before the hashes", "\t# a"],
    ["a setext underline", "Title\n====="],
    ["a dash line under text", "Title\n---"],
    ["a rule and a heading underline", "---\nFoo\n---"],
    ["a setext underline in a quote", "> Title\n> -----"],
    ["a setext underline in a quoted list", "> - Title\n>   ==="],
    ["an indented fence", "- a\n\n  ```\n  # x\n  ```"],
    ["a backtick left open", "# a `b"],
    ["a double backtick span", "# ``a``"],
    ["a byte order mark", "\uFEFF# a"],
    ["a hashtag", "#tag"],
  ])("leaves %s to the parser", (_name, text) => {
    expect(scanHeadingTexts(text)).toBeNull();
  });

  // Heading lines of every kind, in blocks among other constructs, so that a read the chain
  // would not agree with shows up.
  function headingHeavy(seed: number): string {
    const pieces = ["word", "`code()`", "` spaced `", "*em*", "**strong words**", "*x", "y*", "***", "a*b", "[link *em*](https://x.org/y)", "[ref]", "[a](b c)", "#", "##", "\\#", "a:b", "www.example.com", "x_y", "|", "(", "'", "é", ":)", "  "];
    const lines = ["text", "```\n# in code\n```", "~~~\n# in code\n~~~", "```", "---", "===", "- item", "> quote", "    indented", "1. one", "| a | b |\n|---|---|"];
    let state = seed;
    // The high bits: the low ones of this generator repeat with a short period.
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648) >> 16;
    const out: string[] = [];
    for (let i = 0; i < 150; i++) {
      if (next() % 5 < 3) {
        const words = Array.from({ length: next() % 4 }, () => pieces[next() % pieces.length]);
        out.push(`${" ".repeat(next() % 4)}${"#".repeat(1 + (next() % 6))}${next() % 5 === 0 ? "\t" : " "}${words.join(" ")}`);
      } else {
        out.push(lines[next() % lines.length]);
      }
    }
    return out.reduce((joined, line) => `${joined}${next() % 4 === 0 ? "\n" : "\n\n"}${line}`);
  }

  const texts = [
    ...corpus.map(([name, text]) => [name, text] as const),
    ...frontMatterCases.map(([name, text]) => [name, text] as const),
    ...[1, 2, 3, 4].map((seed) => [`generated text ${seed}`, generated(seed)] as const),
    ...[1, 2, 3, 4, 5, 6, 7, 8].map((seed) => [`heading-heavy text ${seed}`, headingHeavy(seed)] as const),
  ];

  it.each(texts)("agrees with the rendering chain on every block it reads of %s", (name, text) => {
    let read = 0;
    for (const block of splitBlocks(text, 0)) {
      const scanned = scanHeadingTexts(block.text);
      if (scanned === null) continue;
      expect(scanned, block.text).toEqual(renderBlock({ before: "", text: block.text, after: "" }).headings);
      read += scanned.length;
    }
    // The generated texts hold headings the scan can read, so the comparison is never empty.
    if (name.startsWith("heading-heavy")) expect(read).toBeGreaterThan(3);
  });

  it("reads the blocks of an ordinary long document", () => {
    const chapter = (n: number) =>
      `# Chapter ${n}: \`run()\` again\n\nText with **bold** and a [link](https://example.org).\n\n## Lists in chapter ${n}\n\n- a\n- [ ] task\n\n### Code ${n}\n\n\`\`\`python\n# comment\ndef f():\n    return 1\n\`\`\`\n\n| a | b |\n|---|---|\n| 1 | 2 |\n`;
    const blocks = splitBlocks(Array.from({ length: 100 }, (_, n) => chapter(n)).join("\n"), 2000);
    expect(blocks.length).toBeGreaterThan(5);
    for (const block of blocks) expect(scanHeadingTexts(block.text)).not.toBeNull();
  });
});
