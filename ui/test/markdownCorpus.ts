import { readdirSync, readFileSync } from "node:fs";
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
  ["a select left open at the end", "text\n\n<select>\n<option>one\n"],
  ["a text area left open at the end", "text\n\n<textarea>\nabc\n"],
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

/** `count` paragraphs of filler, numbered from `from`. */
export const filler = (count: number, from = 0): string => Array.from({ length: count }, (_, n) => `Filler paragraph ${from + n} of the document.\n\n`).join("");

// Footnote documents, each a case the numbering, ids and back references depend on.
export const footnoteCorpus: Array<[string, string]> = [
  ["a call before its definition", "Text[^n] here.\n\n[^n]: The note.\n"],
  ["a call after its definition", "[^n]: The note.\n\nText[^n] here.\n"],
  ["repeated calls", "One[^a], two[^b], one again[^a] and again[^a].\n\n[^a]: A.\n\n[^b]: B.\n"],
  ["calls inside definitions, in a cycle", "x[^a] [^b]\n\n[^b]: b\n\n[^a]: a [^b] [^c]\n\n[^c]: c [^a]\n"],
  ["definitions never called", "Only[^used].\n\n[^used]: shown\n\n[^unused]: not shown\n"],
  ["no definition called", "No calls here.\n\n[^lonely]: never shown [^lonely]\n"],
  ["definitions inside a list and a quote", "- item\n\n  [^l]: in a list\n\n> [^q]: in a quote\n\nCalls [^l] and [^q].\n"],
  ["labels differing in case", "[^Note]: defined in capitals\n\nCalled [^note] and [^NOTE].\n"],
  [
    "footnotes alongside link references",
    "See [the site][site] and a note[^1].\n\n[^1]: The note links to [the site][site] and [elsewhere].\n\n[site]: https://site.example\n\n[elsewhere]: /elsewhere\n",
  ],
  ["a call whose definition is in a far block", `Far call[^far].\n\n${filler(40)}[^far]: Defined far below.\n`],
  ["a call to nothing defined", "Not a call [^none].\n\n[^other]: other\n\nBut [^other] is.\n"],
  ["the first of two definitions", "x[^a]\n\n[^a]: first\n\n[^a]: second\n"],
  ["a note of several blocks", "x[^a]\n\n[^a]: para one\n\n    - [ ] task\n\n    # Inner\n\n    ```\n    code\n    ```\n\n# Outer\n"],
  ["calls in headings", "# Title[^a]\n\n## Title1\n\nx\n\n[^a]: n\n"],
  ["calls in kept and dropped table cells", "| h |\n|---|\n| c[^a] | dropped[^b] |\n\n[^a]: a\n\n[^b]: b\n\nthen [^b]\n"],
  ["a definition that interrupts a paragraph", "para\n[^a]: interrupts\n\nx[^a]\n"],
  ["calls in links and after an image mark", "x ![^a] y [^a](http://u) z [t [^a]](http://v)\n\n[^a]: n\n"],
  ["a document that ends inside open HTML", "x[^a]\n\n[^a]: note\n\n<details>\n<summary>more</summary>\n\ntext[^a]\n"],
  ["a document that ends inside an open table", "x[^a]\n\n[^a]: n\n\n<table><tr><td>cell\n"],
  ["a document that ends inside open formatting", "x[^a]\n\n[^a]: n\n\npara <b>bold[^a]\n"],
  ["a document that ends inside a comment", "x[^a]\n\n[^a]: n\n\n<!-- open comment\n"],
  ["a document that ends inside a select", "x[^a]\n\n[^a]: n\n\n<select>\n<option>one\n"],
  ["a call before a fence left open", "[^a]: n\n\ncall[^a]\n```\nopen [^a]\n"],
  ["labels beyond ASCII", "x[^é] y[^日本]\n\n[^É]: accent\n\n[^日本]: kanji\n"],
  ["labels with escapes", "x[^a\\]b] y[^c\\d]\n\n[^a\\]b]: escaped bracket\n\n[^c\\d]: backslash\n"],
  ["a definition inside a definition", "x[^a]\n\n[^a]: outer\n\n    [^b]: nested [^b]\n\ny[^b]\n"],
  ["front matter", "---\ntitle: x\n---\n\nx[^a]\n\n[^a]: n\n"],
  ["a link label that looks like a note", "[^a b]: /link\n\n[^a b] is a link; [^c] a call.\n\n[^c]: note\n"],
  [
    "fences opened on a note's first line, blank lines at their ends",
    "Call[^a], call[^b], call[^c].\n\n[^a]: ```\n\n\nAfter.\n\n[^b]: - $$\n      x\n\n\nThen.\n\n[^c]: > ~~~\n    > y\n\nEnd[^a].\n",
  ],
];

/** Real documents that hold footnotes: the manuals of the packages that render them. */
export function footnoteReadmes(): Array<[string, string]> {
  return ["mdast-util-to-hast", "remark-rehype", "remark-gfm", "micromark-extension-gfm-footnote", "mdast-util-gfm-footnote"].map(
    (name): [string, string] => [name, readFileSync(path.join(process.cwd(), "node_modules", name, "readme.md"), "utf8")],
  );
}

/**
 * Manuals of the installed packages, with footnote calls and definitions put in at places a
 * seeded generator picks: inside fences, lists, tables and raw HTML as well.
 */
export function footnotedPackageDocuments(count = 40): Array<[string, string]> {
  const root = path.join(process.cwd(), "node_modules");
  const documents: Array<[string, string]> = [];
  for (const name of readdirSync(root).filter((entry) => !entry.startsWith(".")).sort()) {
    if (documents.length >= count) break;
    const text = ["readme.md", "README.md"].map((base) => readIfThere(path.join(root, name, base))).find((found) => found.length > 3_000);
    if (text) documents.push([name, withFootnotes(text, documents.length + 1)]);
  }
  return documents;
}

function readIfThere(file: string): string {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return "";
  }
}

/** `text` with footnotes defined at its start and calls and further notes spread over it. */
export function withFootnotes(text: string, seed: number): string {
  let state = seed;
  const next = () => ((state = (state * 1103515245 + 12345) % 2147483648) >> 8) / 8388608;
  const labels = ["a", "B", "note-1", "x_y", "2"];
  const pick = () => labels[Math.floor(next() * labels.length)];
  // Defined first, where nothing can take the definitions in.
  const out: string[] = [labels.map((label) => `[^${label}]: The note ${label}.`).join("\n\n"), "", `Opening call[^${pick()}].`, ""];
  for (const line of text.split("\n")) {
    out.push(line.trim() !== "" && next() < 0.08 ? `${line}[^${pick()}]` : line);
    if (line.trim() === "" && next() < 0.04) out.push(`[^${pick().toLowerCase()}]: A note with a call[^${pick()}] and [a link](https://e.example).`, "");
  }
  return out.join("\n");
}
