import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import { describe, expect, it } from "vitest";
import { createPreviewOverrides } from "../previewOverrides";
import { previewChain } from "../renderChain";
import { BlockSession, type LaidOutBlock } from "./blockSession";
import { blockComponents, BlockList } from "./PageBlocks";
import type { RenderedBlock } from "./protocol";
import type { PageBlock } from "./renderClient";
import { MIN_BLOCK_CHARS, splitBlocks } from "./splitBlocks";
import { corpus, generated } from "../../test/markdownCorpus";

const components = createPreviewOverrides({
  basePath: "/notes",
  toggleTask: () => {},
  scroller: { current: null },
});
const placedComponents = blockComponents(components);

/** The page as the whole-document rendering draws it. */
function wholeHtml(text: string): string {
  return renderToStaticMarkup(
    <Markdown {...previewChain} components={components}>
      {text}
    </Markdown>,
  );
}

/** A page rendered block by block, kept across texts as a preview keeps it. */
function blockPage(minChars = 0) {
  // Every possible cut by default, so that each is checked.
  const session = new BlockSession(minChars);
  const cache = new Map<number, RenderedBlock>();
  let generation = 0;
  let rendered = 0;
  return {
    /** Renders `text` and answers the page's HTML and how many blocks had to be rendered. */
    render(text: string): { html: string; renderedBlocks: number; blocks: number } {
      let layout: LaidOutBlock[] = [];
      rendered = 0;
      void session.render(text, ++generation, {
        post(update) {
          if (update.failed) throw new Error("the text failed to render");
          if (update.layout) layout = update.layout;
          for (const [key, block] of update.rendered) cache.set(key, block);
          rendered += update.rendered.length;
        },
      });
      const blocks: PageBlock[] = layout.map((place) => ({ ...place, block: cache.get(place.key)! }));
      const html = renderToStaticMarkup(<BlockList blocks={blocks} components={placedComponents} />);
      return { html, renderedBlocks: rendered, blocks: layout.length };
    },
  };
}

function blockHtml(text: string, minChars = 0): string {
  return blockPage(minChars).render(text).html;
}

describe("a page rendered block by block", () => {
  it.each(corpus)("draws %s exactly as the whole-document rendering", (_name, text) => {
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it.each([1, 2, 3, 4, 5, 6, 7, 8])("draws generated text %i exactly as the whole-document rendering", (seed) => {
    const text = generated(seed);
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it("renders only the block an edit falls in, and undoing the edit restores the page", () => {
    const text = generated(11);
    const page = blockPage();
    const first = page.render(text);
    expect(first.blocks).toBeGreaterThan(10);

    for (const at of [0, Math.floor(text.length / 2), text.length]) {
      const edited = `${text.slice(0, at)}Zq${text.slice(at)}`;
      const change = page.render(edited);
      expect(change.html).toBe(wholeHtml(edited));
      expect(change.renderedBlocks).toBeLessThanOrEqual(2);
      const undone = page.render(text);
      expect(undone.html).toBe(first.html);
    }
  });

  it("renders again the blocks that refer to a definition added far away", () => {
    const text = `Use [far] here.\n\n${"filler paragraph\n\n".repeat(30)}end\n`;
    const page = blockPage();
    page.render(text);
    const withDefinition = `${text}\n[far]: https://far.example\n`;
    const change = page.render(withDefinition);
    expect(change.html).toBe(wholeHtml(withDefinition));
    expect(change.html).toContain('href="https://far.example"');
    expect(change.renderedBlocks).toBeLessThanOrEqual(3);
  });

  it("keeps the rest of the document inside a fence that is opened and not closed", () => {
    const page = blockPage();
    const text = "# A\n\npara\n\n## B\n\nmore\n";
    page.render(text);
    const opened = `# A\n\n\`\`\`\n\npara\n\n## B\n\nmore\n`;
    const change = page.render(opened);
    expect(change.html).toBe(wholeHtml(opened));
    expect(change.html).not.toContain("<h2");
  });
});

const filler = (count: number, from = 0) => Array.from({ length: count }, (_, n) => `Filler paragraph ${from + n} of the document.\n\n`).join("");

// Footnote documents, each a case the numbering, ids and back references depend on.
const footnoteCases: Array<[string, string]> = [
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
  ["a call before a fence left open", "[^a]: n\n\ncall[^a]\n```\nopen [^a]\n"],
  ["labels beyond ASCII", "x[^é] y[^日本]\n\n[^É]: accent\n\n[^日本]: kanji\n"],
  ["labels with escapes", "x[^a\\]b] y[^c\\d]\n\n[^a\\]b]: escaped bracket\n\n[^c\\d]: backslash\n"],
  ["a definition inside a definition", "x[^a]\n\n[^a]: outer\n\n    [^b]: nested [^b]\n\ny[^b]\n"],
  ["front matter", "---\ntitle: x\n---\n\nx[^a]\n\n[^a]: n\n"],
  ["a link label that looks like a note", "[^a b]: /link\n\n[^a b] is a link; [^c] a call.\n\n[^c]: note\n"],
];

// Real documents that hold footnotes.
const footnoteReadmes = ["mdast-util-to-hast", "remark-rehype", "remark-gfm", "micromark-extension-gfm-footnote", "mdast-util-gfm-footnote"].map(
  (name): [string, string] => [name, readFileSync(path.join(process.cwd(), "node_modules", name, "readme.md"), "utf8")],
);

/** `text` with each pair of blocks parted by filler, so that blocks of the default length hold its parts apart. */
function spread(text: string): string {
  return text.split("\n\n").map((part, index) => `${part}\n\n${filler(24, index * 24)}`).join("");
}

describe("footnotes on a page rendered block by block", () => {
  it.each([...footnoteCases, ...footnoteReadmes])("places %s as the whole-document rendering does", (_name, text) => {
    const whole = wholeHtml(text);
    expect(blockHtml(text)).toBe(whole);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
    const spreadText = spread(text);
    expect(blockHtml(spreadText, MIN_BLOCK_CHARS)).toBe(wholeHtml(spreadText));
  });

  it("cuts a document with footnotes into blocks", () => {
    const page = blockPage(MIN_BLOCK_CHARS);
    const { blocks, html } = page.render(spread(footnoteCases[2][1]));
    expect(blocks).toBeGreaterThan(3);
    expect(html).toContain('<section data-footnotes="" class="footnotes">');
  });

  it.each(injectedDocuments())("places footnotes spread over %s as the whole-document rendering does", (_name, text) => {
    const whole = wholeHtml(text);
    expect(whole).toContain("data-footnote-ref");
    expect(blockHtml(text)).toBe(whole);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
  });

  // Forty paragraphs, a call in the sixth and its note at the end.
  const noted = `${filler(5)}A paragraph with a call[^n].\n\n${filler(34, 5)}[^n]: The note.\n`;

  it.each([
    ["a paragraph without calls", "Filler paragraph 20", 1],
    ["the paragraph with the call", "A paragraph with", 1],
    ["the note", "The note.", 2],
    ["a paragraph above the call, given a call of its own", "Filler paragraph 2 ", 2, "[^n]"],
  ])("renders again only %s and at most the footnote section after a keystroke", (_name, marker, most, typed = "Zq") => {
    const page = blockPage();
    const first = page.render(noted);
    expect(first.blocks).toBeGreaterThan(40);
    const at = noted.indexOf(marker) + marker.length;
    const edited = `${noted.slice(0, at)}${typed}${noted.slice(at)}`;
    const change = page.render(edited);
    expect(change.html).toBe(wholeHtml(edited));
    expect(change.renderedBlocks).toBeGreaterThan(0);
    expect(change.renderedBlocks).toBeLessThanOrEqual(most);
    expect(page.render(noted).html).toBe(first.html);
  });

  it("does not render the footnote section again for a keystroke beside a note in the note's block", () => {
    const text = `${filler(30)}A call[^n].\n\n${filler(30, 30)}Words before the note.\n\n[^n]: The note.\n\n${filler(30, 60)}`;
    const shared = splitBlocks(text, MIN_BLOCK_CHARS).find((block) => block.text.includes("[^n]:"))!;
    expect(shared.text).toContain("Words before the note.");
    const page = blockPage(MIN_BLOCK_CHARS);
    const first = page.render(text);
    const edited = text.replace("Words before", "Words typed before");
    const change = page.render(edited);
    expect(change.html).toBe(wholeHtml(edited));
    expect(change.renderedBlocks).toBe(1);
    expect(page.render(text).html).toBe(first.html);
  });

  const calling = `See [^later] and [^x][^y].\n\n${filler(12)}[^x]: The x note.\n\n${filler(12, 12)}[^y]: The y note [^x].\n\n<details>\n\nend\n\n</details>\n`;

  it.each<[string, (text: string) => string]>([
    ["adds the definition of a label called", (text) => `${text}\n[^later]: Now defined.\n`],
    ["removes a definition", (text) => text.replace("[^x]: The x note.", "No longer a note.")],
    ["adds a call at the top", (text) => `First[^y].\n\n${text}`],
    ["removes a call", (text) => text.replace("[^x][^y]", "[^y]")],
    ["calls another note instead", (text) => text.replace("[^x][^y]", "[^y][^y]")],
    ["defines a note again above its definition", (text) => text.replace(filler(1, 3), "[^y]: The new first y.\n\n")],
    ["leaves HTML open at the end", (text) => text.replace("\n\n</details>\n", "\n\nmore [^y]\n")],
    ["changes a note's text", (text) => text.replace("The y note", "The changed y note")],
  ])("%s: the page equals a fresh whole rendering, and the undone edit brings back the page", (_name, edit) => {
    const page = blockPage();
    const first = page.render(calling);
    expect(first.html).toBe(wholeHtml(calling));
    const edited = edit(calling);
    expect(edited).not.toBe(calling);
    expect(page.render(edited).html).toBe(wholeHtml(edited));
    expect(page.render(calling).html).toBe(first.html);
  });
});

// Markdown files of the installed packages, with footnote calls and definitions put in at
// places picked by a seeded generator: inside fences, lists, tables and HTML as well.
function injectedDocuments(): Array<[string, string]> {
  const root = path.join(process.cwd(), "node_modules");
  const names = readdirSync(root)
    .filter((name) => !name.startsWith("."))
    .sort();
  const documents: Array<[string, string]> = [];
  for (const name of names) {
    if (documents.length >= 40) break;
    const file = ["readme.md", "README.md"].map((base) => path.join(root, name, base)).find((candidate) => {
      try {
        return readFileSync(candidate, "utf8").length > 3_000;
      } catch {
        return false;
      }
    });
    if (!file) continue;
    const text = withFootnotes(readFileSync(file, "utf8"), documents.length + 1);
    documents.push([name, text]);
  }
  return documents;
}

function withFootnotes(text: string, seed: number): string {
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
