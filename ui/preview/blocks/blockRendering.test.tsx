import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import { describe, expect, it } from "vitest";
import { createPreviewOverrides } from "../previewOverrides";
import { previewChain } from "../renderChain";
import { BlockSession, type LaidOutBlock } from "./blockSession";
import { blockComponents, BlockList } from "./PageBlocks";
import type { RenderedBlock } from "./protocol";
import type { PageBlock } from "./renderClient";
import { commonMarkText, frontMatterCases } from "../../test/frontMatterCases";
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
function blockPage() {
  // Every possible cut, so that each is checked.
  const session = new BlockSession(0);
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

function blockHtml(text: string): string {
  return blockPage().render(text).html;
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

describe("front matter on a page rendered block by block", () => {
  it.each(frontMatterCases)("draws %s exactly as the whole-document rendering", (_name, text) => {
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it("draws the CommonMark text exactly as the whole-document rendering", () => {
    const text = commonMarkText.split("\n").slice(0, 1200).join("\n");
    const html = blockHtml(text);
    expect(html).toBe(wholeHtml(text));
    expect(html).toContain("Markdown is a plain text format");
  });

  // Edits that decide, far from the top, whether the text opens with front matter.
  it.each([
    ["closing a block far down", "---\na: 1\n\nb: 2\n\nc: 3\n\nd: 4\n", (text: string) => `${text}---\n\nafter\n`],
    ["making a line far down read as YAML", "---\n\nx: 1\n\ny: 2\nFoo\n\n---\n\nafter\n", (text: string) => text.replace("Foo", "Foo: 2")],
    ["making a line far down no YAML", "---\n\nx: 1\n\ny: 2\nz: 3\n\n---\n\nafter\n", (text: string) => text.replace("z: 3", "z 3")],
    ["turning the closing fence into text", "---\na: 1\n\nb: 2\n...\n\nafter\n\nmore\n", (text: string) => text.replace("...", "..")],
  ])("follows %s", (_name, text, edit) => {
    const page = blockPage();
    expect(page.render(text).html).toBe(wholeHtml(text));
    const edited = edit(text);
    expect(wholeHtml(edited)).not.toBe(wholeHtml(text));
    expect(page.render(edited).html).toBe(wholeHtml(edited));
    expect(page.render(text).html).toBe(wholeHtml(text));
  });

  it("follows front matter typed a character at a time", () => {
    const text = "---\ntitle: x\ntags:\n- a\n...\n\n# Head\n\n---\n\nFoo\n---\n\n+++\n";
    const page = blockPage();
    for (let end = 0; end <= text.length; end++) {
      const typed = text.slice(0, end);
      expect(page.render(typed).html, JSON.stringify(typed)).toBe(wholeHtml(typed));
    }
  });
});
