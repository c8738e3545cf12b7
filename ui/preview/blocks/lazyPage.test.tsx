import { afterEach, describe, expect, it } from "vitest";
import { generated } from "../../test/markdownCorpus";
import { lazyBlockPage as lazyPage, wholeHtml } from "../../test/previewPages";
import { BlockSession, LAZY_TEXT_CHARS, type LaidOutBlock } from "./blockSession";
import { createInlineRenderer } from "./inlineRenderer";
import { placesOf } from "./PageBlocks";
import type { RenderRequest } from "./protocol";
import { openRenderSession, useRenderer, type RenderedPage } from "./renderClient";

// Sections with the same headings again and again, so that each id depends on all before it.
const sections = Array.from({ length: 60 }, (_, n) => `# Intro\n\nSection ${n} text.\n\n## Notes \`n${n % 3}\`\n\n- item ${n}\n`).join("\n");

describe("a page whose blocks render only when asked for", () => {
  it("renders the top of the page at first, with the heading texts of the other blocks read from their source", () => {
    const page = lazyPage();
    const { blocks } = page.render(sections);
    expect(blocks.length).toBeGreaterThan(100);
    // Blocks equal to one of the first (the same heading again) share its rendering.
    for (const block of blocks.slice(0, 8)) expect(block.block).not.toBeNull();
    const waiting = blocks.filter((block) => block.block === null);
    expect(waiting.length).toBeGreaterThan(100);
    for (const block of waiting) expect(block.headings).toBeDefined();
  });

  it("gives a heading after blocks not rendered the id the whole rendering gives it", () => {
    const page = lazyPage();
    const { blocks } = page.render(sections);
    const last = blocks.length - 1;
    const whole = wholeHtml(sections);
    const wanted = page.want(last - 4, last + 1);
    expect(wanted.rendered.length).toBeGreaterThan(0);
    const html = page.html();
    // The last section's headings, numbered after all 59 before them.
    expect(whole).toContain('id="user-content-intro-59"');
    expect(html).toContain('id="user-content-intro-59"');
    expect(html).toContain('id="user-content-notes-n2-19"');
    expect(placesOf(wanted.blocks).flatMap((place) => place.ids)).toEqual(placesOf(page.want(0, blocks.length).blocks).flatMap((place) => place.ids));
  });

  it.each([1, 2, 3, 4, 5, 6])("renders generated text %i, asked for piece by piece, exactly as the whole rendering", (seed) => {
    const text = generated(seed);
    const page = lazyPage();
    const count = page.render(text).blocks.length;
    for (let from = count - 3; from > -3; from -= 3) page.want(Math.max(0, from), from + 3);
    expect(page.html()).toBe(wholeHtml(text));
  });

  it("renders an edit's new block where the page was last asked for, and keeps the keys of blocks not rendered", () => {
    const page = lazyPage();
    const first = page.render(sections);
    const middle = Math.floor(first.blocks.length / 2);
    page.want(middle, middle + 2);
    const at = sections.indexOf("Section 30 text.");
    const edited = `${sections.slice(0, at)}Zq ${sections.slice(at)}`;
    const after = page.render(edited);
    const changed = after.blocks.findIndex((block, index) => block.key !== first.blocks[index].key);
    expect(after.rendered).toHaveLength(1);
    expect(after.blocks[changed].block).not.toBeNull();
    expect(after.blocks.filter((block, index) => block.key !== first.blocks[index].key)).toHaveLength(1);
  });

  it("renders at once the blocks whose heading texts need a rendering", () => {
    const page = lazyPage();
    const paragraphs = (from: number) => Array.from({ length: 20 }, (_, n) => `para ${from + n}\n\n`).join("");
    const text = `${paragraphs(0)}# A _b_\n\n${paragraphs(20)}<h2>raw</h2>\n`;
    const { blocks } = page.render(text);
    const needy = blocks.filter((block) => block.block !== null && block.block.headings.length > 0);
    expect(needy.map((block) => block.block!.headings)).toEqual([["A b"], ["raw"]]);
    expect(blocks.filter((block) => block.block === null).length).toBeGreaterThan(0);
  });
});

describe("the blocks of a text that grows past the length that renders lazily", () => {
  // Blocks of at least 100 characters below 3,000, and of at least 1,000 from there on.
  const layoutOf = (session: BlockSession, text: string, generation: number) => {
    let layout: LaidOutBlock[] = [];
    void session.render(text, generation, {
      post(update) {
        if (update.layout) layout = update.layout;
      },
    });
    return layout.map((place) => [place.line, place.chars]);
  };
  const paragraphs = (count: number) => Array.from({ length: count }, (_, n) => `Paragraph ${n} of some words.\n\n`).join("");

  it.each([
    { case: "grows past it", texts: [paragraphs(80), paragraphs(120)] },
    { case: "shrinks below it", texts: [paragraphs(120), paragraphs(80)] },
    { case: "grows past it and back", texts: [paragraphs(80), paragraphs(120), paragraphs(80)] },
  ])("are cut as a fresh session cuts them when the text $case", ({ texts }) => {
    const session = new BlockSession(100, 3_000, 1_000);
    let cut: number[][] = [];
    texts.forEach((text, index) => (cut = layoutOf(session, text, index + 1)));
    const last = texts.at(-1)!;
    expect(cut).toEqual(layoutOf(new BlockSession(100, 3_000, 1_000), last, 1));
    expect(new Set(cut.slice(0, -1).map(([, chars]) => chars >= (last.length >= 3_000 ? 1_000 : 100)))).toEqual(new Set([true]));
  });
});

describe("a renderer's session with a long text", () => {
  afterEach(() => useRenderer(createInlineRenderer));

  it("shows every block at once and asks once for the blocks of a range not rendered yet", () => {
    const requests: RenderRequest[] = [];
    useRenderer((receive) => {
      const inline = createInlineRenderer(receive);
      return {
        send(request) {
          requests.push(request);
          inline.send(request);
        },
      };
    });
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    const chapter = (n: number) => `# Chapter ${n}\n\n${"Some words of the chapter. ".repeat(80)}\n\n`;
    let text = "";
    for (let n = 0; text.length < LAZY_TEXT_CHARS; n++) text += chapter(n);
    session.render(text);
    const shown = pages.at(-1)!;
    expect(shown.lazy).toBe(true);
    expect(shown.complete).toBe(true);
    expect(shown.blocks.length).toBeGreaterThan(500);
    const far = shown.blocks.length - 3;
    expect(shown.blocks[far].block).toBeNull();

    session.want(far, far + 2);
    session.want(far, far + 2);
    expect(requests.filter((request) => request.type === "want")).toHaveLength(1);
    const after = pages.at(-1)!;
    expect(after.blocks[far].block).not.toBeNull();
    expect(after.blocks[far + 1].block).not.toBeNull();
    expect(after.blocks[far - 1].block).toBeNull();
    session.close();
  });
});
