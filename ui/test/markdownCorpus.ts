import { readFileSync } from "node:fs";
import path from "node:path";

// Markdown texts that test the block-by-block rendering against the whole-document one.

const fixture = (name: string) => readFileSync(path.join(process.cwd(), "tests/e2e/fixtures", name), "utf8");

// Documents whose blocks depend on each other, or that are easy to cut in the wrong place.
export const corpus: Array<[string, string]> = [
  ["the showcase", fixture("showcase/showcase.md")],
  ["the journal", fixture("workspace/journal.md")],
  ["an empty text", ""],
  ["YAML front matter", "---\ntitle: x\n\nmore: y\n---\n\n# Head\n\ntext\n"],
  ["TOML front matter after a byte order mark", "\uFEFF+++\na = 1\n+++\n\nbody\n\n---\n\nafter rule\n"],
  ["a rule after a blank line is no front matter", "text\n\n---\n\nmore\n\n---\ntitle\n---\n"],
  [
    "references before and after their definitions",
    "See [one] and [Two][two] and ![pic][img].\n\n# Mid\n\n[one]: https://one.example \"One\"\n\npara [ONE]\n\n[two]: /two\n[img]: ./x.png\n",
  ],
  ["the first of two definitions wins", "[a]\n\n[a]: /first\n\nx [a]\n\n[a]: /second\n\nlast [a]\n"],
  ["a definition label spread over lines", "[Foo\nBar]\n\n[foo bar]: /foobar\n"],
  ["a bracket that is no definition", "[x]: \n\nnot a def\n\n[x]\n"],
  [
    "footnotes",
    "Text with a note[^1] and another[^b].\n\n# Heading\n\nMore[^1].\n\n[^1]: The note.\n\n[^b]: Second\n    continued.\n",
  ],
  ["duplicate headings across blocks", "# Intro\n\ntext\n\n# Intro\n\n## Intro\n\n<h2 id=\"x\">Intro</h2>\n\n# Intro\n\n#\n\n# $x$ math\n"],
  ["HTML blocks spanning blank lines", "<div>\n\n**bold** inside\n\n</div>\n\nafter\n\n<details>\n<summary>S</summary>\n\n- a\n\n- b\n\n</details>\n\nend\n"],
  ["a comment and a pre over blank lines", "<!--\n\ncomment\n\n-->\n\nx\n\n<pre>\n\n  keep\n\n</pre>\n\ny\n"],
  ["formatting left open in a paragraph", "a <b>bold\n\nnext para\n\n<em>\n\nlast\n"],
  ["display math over blank lines", "$$\na\n\nb\n$$\n\ntext $x^2$\n\n$$ meta\n\\int\n\n$$\n"],
  [
    "nested and loose lists",
    "- a\n\n- b\n\n  continued\n\n    - deep\n\n      deeper\n\n1. one\n\n2. two\n\n* star\n\n- [ ] task\n- [x] done\n\n  - [ ] nested task\n\nafter\n",
  ],
  ["fences with blank lines and an unclosed one", "```js\nconst a = 1;\n\n\nconst b = 2;\n```\n\n~~~\n\n```\n\n~~~\n\ntext\n\n````md\n\n# not a heading\n"],
  ["indented code after a blank line", "para\n\n    code\n\n    more code\n\nnext\n"],
  ["tables and quotes", "| a | b |\n|---|:-:|\n| 1 | 2 |\n\n> quote\n\n> another\n>\n> - [ ] quoted task\n"],
  ["CRLF line endings", "# A\r\n\r\n- [ ] t\r\n\r\npara\r\n\r\n[r]: /r\r\n\r\nuse [r]\r\n"],
  ["a fence opened on a CRLF line among LF lines", "# A\r\n````ts\r\nlet a;\n\n/**\n * b\n */\n````\r\n\r\nafter\n"],
  ["a fence left open in a list item", "- a\n- ```\n  b\n\n```\naaa\n~~~\n```\n\nlast\n"],
  ["display math left open in a list item", "- $$\n  b\n\nx\n\n1. - ~~~\n     c\n\ny\n"],
  ["a list item's open fence before a fence of the document", "- a\n\n  ```\n  b\n\nx\n\n```\ncode\n\n# h\n```\n\nz\n"],
  ["a list item's open pre before a fence of the document", "- a\n\n  <pre>\n  b\n\nx\n\n```\n</pre>\n\n# h\n```\n\nz\n"],
  ["fences in nested list items", "1. a\n\n   - ```\n     b\n\n   c\n\nd\n\n- x\n  - ~~~\n    y\n\n      z\n\n  w\n\n    ~~~\n\ne\n"],
  ["lone carriage returns", "a\r\r```\r\rb\n\n# c\n\nd\r\re\n"],
];

// Generated texts mixing every construct in many orders.
export function generated(seed: number): string {
  const parts = [
    (n: number) => `# Section ${n % 3}\n`,
    (n: number) => `Paragraph ${n} with [ref${n % 4}] and *emphasis* and \`code\`.\n`,
    (n: number) => `[ref${n % 4}]: https://example.com/${n}\n`,
    (n: number) => `- item ${n}\n- [ ] task ${n}\n\n  continued ${n}\n`,
    (n: number) => `1. first\n\n2. second ${n}\n`,
    () => "```ts\nlet x = 1;\n\nlet y = 2;\n```\n",
    (n: number) => `<div class="n${n}">\n\n**inside ${n}**\n\n</div>\n`,
    (n: number) => `$$\nx_${n}\n\n$$\n`,
    (n: number) => `> quote ${n}\n>\n> more\n`,
    (n: number) => `| h | ${n} |\n|---|---|\n| c | d |\n`,
    () => "---\n",
    (n: number) => `## Section ${n % 3}\n`,
  ];
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2147483648);
  const out: string[] = [];
  for (let i = 0; i < 40; i++) out.push(parts[next() % parts.length](next() % 100));
  return out.join("\n");
}
