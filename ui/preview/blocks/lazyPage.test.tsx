import { afterEach, describe, expect, it } from "vitest";
import { footnoteCorpus, footnoteReadmes, generated } from "../../test/markdownCorpus";
import { lazyBlockPage as lazyPage, wholeHtml } from "../../test/previewPages";
import { linesOf } from "../lineBreaks";
import { BlockSession, LAZY_TEXT_CHARS, type LaidOutBlock } from "./blockSession";
import { createInlineRenderer } from "./inlineRenderer";
import { placesOf } from "./PageBlocks";
import type { RenderRequest } from "./protocol";
import { openRenderSession, useRenderer, type RenderedPage } from "./renderClient";
import { blockHolding } from "./WindowedPage";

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

// Chapters with calls in their paragraphs and their notes after them, each note calling the next.
const noted = Array.from({ length: 40 }, (_, c) => {
  const calls = Array.from({ length: 4 }, (_, p) => `Paragraph ${p} of chapter ${c} with a call[^c${c}p${p}] and one to the first[^c0p0].\n`);
  const notes = Array.from({ length: 4 }, (_, p) => `[^c${c}p${p}]: Note ${p} of chapter ${c}, calling[^c${c}p${(p + 1) % 4}].\n`);
  return `# Chapter ${c}\n\n${calls.join("\n")}\n${notes.join("\n")}`;
}).join("\n");

describe("the footnotes of a page whose blocks render only when asked for", () => {
  it("numbers the calls of a block after blocks not rendered as a rendering of every block does", () => {
    const page = lazyPage();
    const { blocks } = page.render(noted);
    const waiting = blocks.filter((block) => block.block === null);
    expect(waiting.length).toBeGreaterThan(100);
    // Read from their source, not rendered.
    expect(waiting.filter((block) => block.calls !== undefined).length).toBeGreaterThan(100);
    const numbered = placesOf(blocks).map((place) => place.calls);
    const all = page.want(0, blocks.length).blocks;
    expect(all.every((block) => block.block !== null)).toBe(true);
    expect(numbered).toEqual(placesOf(all).map((place) => place.calls));
    expect(page.html()).toBe(wholeHtml(noted));
  });

  it.each([
    ["a call", "user-content-user-content-fnref-c30p2", (text: string) => text.includes("[^c30p2] and")],
    // Chapter 0 calls its first note five times, each chapter after it four times.
    ["a call again", "user-content-user-content-fnref-c0p0-31", (text: string) => text.includes("Paragraph 1 of chapter 7 ")],
    ["a note", "user-content-user-content-fn-c3p1", () => false],
    ["the heading of the notes", "user-content-footnote-label", () => false],
  ])("finds the block that holds %s before it is rendered", (_name, id, holds) => {
    const page = lazyPage();
    const { blocks } = page.render(noted);
    const index = blockHolding(blocks, placesOf(blocks), id);
    expect(blocks[index].block).toBeNull();
    const source = linesOf(noted, blocks[index].line, blocks[index].lines);
    expect(blocks[index].footnotes ? true : holds(source)).toBe(true);
    page.want(index, index + 1);
    expect(page.html()).toContain(`id="${id}"`);
  });

  it("renders the footnote section only when it is asked for, and not again for a keystroke", () => {
    const page = lazyPage();
    const { blocks } = page.render(noted);
    const section = blocks.length - 1;
    expect(blocks[section].footnotes).toBe(true);
    expect(blocks[section].block).toBeNull();
    const asked = page.want(section - 2, section + 1);
    expect(asked.blocks[section].block?.tree).toContain("footnote-label");
    const at = noted.indexOf("Paragraph 2 of chapter 20");
    const typed = page.render(`${noted.slice(0, at)}Zq ${noted.slice(at)}`);
    const key = asked.blocks[section].key;
    expect(typed.blocks[section].key).toBe(key);
    expect(typed.rendered).not.toContain(key);
    expect(typed.blocks[section].block).not.toBeNull();
  });

  it.each([...footnoteCorpus, ...footnoteReadmes()])("renders %s, asked for piece by piece, exactly as the whole rendering", (_name, text) => {
    const page = lazyPage();
    const count = page.render(text).blocks.length;
    for (let from = count - 3; from > -3; from -= 3) page.want(Math.max(0, from), from + 3);
    expect(page.html()).toBe(wholeHtml(text));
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
