// A long preview read with the mouse wheel, as a person reads: real wheel events from the X
// server over the preview, brisk and slow, down to the end and back, with scroll sync on. The
// preview never gives up on the document, and what is in view is always the document's text at
// that place.

import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, useApp, xdotool } from "./harness";
import { animationsSettled, folderFor, openFromTopBar, put, waitFor } from "./page";

const WORDS = "orbit moon ring planet comet drift signal window harbour lantern meadow river copper".split(" ");

function sentence(seed: number, words: number): string {
  const out = Array.from({ length: words }, (_, i) => WORDS[(seed * 7 + i * 13 + ((i * i) % 11)) % WORDS.length]);
  return `${out.join(" ")}.`;
}

/** What section `n` says: its paragraph names it, so a paragraph drawn in the wrong place shows. */
function sectionParagraph(n: number): string {
  return `Paragraph of section ${n}: ${sentence(n, 30 + (n % 40))}`;
}

// The longest document the program opens.
const MAX_DOCUMENT_BYTES = 25 * 1024 * 1024;

// Sections of varied height (a paragraph each, and every few sections a list, code or a table)
// until `bytes` is reached: the guessed heights of blocks not drawn yet are then all wrong.
function document(bytes: number): { text: string; sections: number } {
  const parts = ["# Long notes\n\n"];
  let size = parts[0].length;
  let n = 1;
  for (; size < bytes; n++) {
    const lines = [`## Section ${n}`, "", sectionParagraph(n), ""];
    if (n % 3 === 0) lines.push(`- ${sentence(n + 1, 6)}`, `- ${sentence(n + 2, 9)}`, "");
    if (n % 5 === 0) lines.push("```ts", `const value${n} = ${n} * 17;`, `console.log(value${n});`, "```", "");
    if (n % 7 === 0) lines.push("| a | b |", "|---|---|", `| ${n} | ${sentence(n + 3, 4)} |`, "");
    const section = `${lines.join("\n")}\n`;
    parts.push(section);
    size += section.length;
  }
  parts.push("## The very end\n\nLast words of the document.\n");
  return { text: parts.join(""), sections: n - 1 };
}

interface ViewCheck {
  /** The preview shows the notice instead of the document. */
  notice: boolean;
  /** Rendered elements of the page that reach into the visible part. */
  visible: number;
  /** How much of the visible part is empty space standing for blocks not drawn, in pixels. */
  blank: number;
  /** Sections whose heading is in view, with the paragraph drawn below it. */
  sections: Array<[number, string]>;
  /** The text of the elements in view, line by line. */
  text: string;
  scrollTop: number;
  scrollHeight: number;
  /** Where the source editor is scrolled to. */
  sourceTop: number;
  focus: string;
}

async function checkView(a: App): Promise<ViewCheck> {
  return a.browser.execute(() => {
    const article = document.querySelector("article.markdown-body")!;
    const scroller = article.parentElement!;
    const view = scroller.getBoundingClientRect();
    const inView = (element: Element) => {
      const box = element.getBoundingClientRect();
      return Math.max(0, Math.min(box.bottom, view.bottom) - Math.max(box.top, view.top));
    };
    const visibleElements = [...article.querySelectorAll("h1, h2, p, li, pre, table")].filter((element) => inView(element) > 0);
    const blank = [...article.querySelectorAll("[data-blocks]")].reduce((sum, space) => sum + inView(space), 0);
    const sections: Array<[number, string]> = [];
    for (const heading of visibleElements) {
      const match = heading.tagName === "H2" ? /^Section (\d+)$/.exec(heading.textContent ?? "") : null;
      if (!match) continue;
      // The paragraph is the heading's next element, in its block or at the start of the next.
      const next = heading.nextElementSibling ?? heading.parentElement?.nextElementSibling?.firstElementChild ?? null;
      sections.push([Number(match[1]), next?.textContent ?? ""]);
    }
    return {
      notice: (article.textContent ?? "").includes("This document is too complex to preview."),
      visible: visibleElements.length,
      blank,
      sections,
      text: visibleElements.map((element) => element.textContent ?? "").join("\n"),
      scrollTop: scroller.scrollTop,
      scrollHeight: scroller.scrollHeight,
      sourceTop: document.querySelector(".cm-scroller")?.scrollTop ?? -1,
      focus: `${document.activeElement?.tagName}.${document.activeElement?.className} ${document.hasFocus()}`,
    };
  });
}

/**
 * Waits until the visible part of the preview is drawn, without a gap, and checks that it is
 * the document's own text: each section heading in view has that section's paragraph below it.
 */
async function expectDocumentInView(a: App, where: string): Promise<ViewCheck> {
  let last: ViewCheck | null = null;
  const seen = await waitFor(
    `the document's text drawn in view ${where}`,
    async () => {
      last = await checkView(a);
      return last.notice || (last.visible > 0 && last.blank === 0) ? last : null;
    },
    DRAWN_WITHIN_MS,
  ).catch((error: Error) => {
    throw new Error(`${error.message}: ${JSON.stringify(last)}`);
  });
  expect(seen.notice, `the notice ${where}`).toBe(false);
  for (const [n, paragraph] of seen.sections) expect(paragraph, `section ${n} ${where}`).toBe(sectionParagraph(n));
  return seen;
}

// Waits until the view is as `wanted` says; a failure tells what the view was.
async function viewBecomes(a: App, what: string, wanted: (view: ViewCheck) => boolean): Promise<ViewCheck> {
  let last: ViewCheck | null = null;
  return waitFor(
    what,
    async () => {
      last = await checkView(a);
      return wanted(last) ? last : null;
    },
    DRAWN_WITHIN_MS,
  ).catch((error: Error) => {
    throw new Error(`${error.message}: ${JSON.stringify(last)}`);
  });
}

// How long the part of the page that comes into view may take to be drawn on a busy machine.
const DRAWN_WITHIN_MS = 5_000;

// The centre of the preview on the screen, where the pointer turns the wheel.
async function previewCentre(a: App): Promise<{ x: number; y: number }> {
  const box = await a.browser.execute(() => {
    const rect = document.querySelector("article.markdown-body")!.parentElement!.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
  const window = a.window();
  return { x: Math.round(window.x + box.x), y: Math.round(window.y + box.y) };
}

/** Turns the wheel `notches` times, `delayMs` apart; button 5 scrolls down, 4 up. */
function wheel(direction: "down" | "up", notches: number, delayMs: number): void {
  xdotool("click", "--repeat", String(notches), "--delay", String(delayMs), direction === "down" ? "5" : "4");
}

// Puts the preview at `fraction` of its height, as dragging its scroll bar would.
async function scrollPreviewTo(a: App, fraction: number): Promise<void> {
  await a.browser.execute((at: number) => {
    const scroller = document.querySelector("article.markdown-body")!.parentElement!;
    scroller.scrollTop = at * (scroller.scrollHeight - scroller.clientHeight);
  }, fraction);
}

// Keys pressed with the focus in the source editor, as a person presses them.
function press(a: App, ...keys: string[]): void {
  xdotool("windowfocus", "--sync", a.window().id);
  for (const key of keys) xdotool("key", "--clearmodifiers", key);
}

// Moves the pointer to `point` (a move to where it already is would wait for ever for its event).
function pointAt(point: { x: number; y: number }): void {
  xdotool("mousemove", String(point.x + 1), String(point.y + 1));
  xdotool("mousemove", "--sync", String(point.x), String(point.y));
}

// Clicks into the source editor with the pointer, and waits until it has the keyboard's focus.
async function clickIntoEditor(a: App): Promise<void> {
  const box = await a.browser.execute(() => {
    const rect = document.querySelector(".cm-scroller")!.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
  const window = a.window();
  pointAt({ x: Math.round(window.x + box.x), y: Math.round(window.y + box.y) });
  xdotool("click", "1");
  await waitFor("the keyboard's focus in the source editor", () =>
    a.browser.execute(() => document.activeElement?.classList.contains("cm-content") === true && document.hasFocus()),
  );
}

// Text typed by the X server's keyboard into the window that has the focus.
function typeKeys(text: string): void {
  xdotool("type", "--delay", "30", text);
}

async function openLong(a: App, bytes: number): Promise<{ text: string; sections: number; file: string }> {
  const made = document(bytes);
  expect(Buffer.byteLength(made.text)).toBeLessThanOrEqual(MAX_DOCUMENT_BYTES);
  const file = put(path.join(folderFor(a, `scroll-${bytes}`), "long.md"), made.text);
  await openFromTopBar(a, file, 60_000);
  await waitFor("the top of the preview", async () => (await checkView(a)).sections.length > 0, 60_000);
  return { ...made, file };
}

/**
 * Reads a long document for at least `minimumMs` with the wheel, brisk and slow, down to the
 * end and back up, checking the view after every burst. The wheel alone takes a person through
 * a page of a few hundred screens; a longer one is read at places the scroll bar takes it to.
 */
async function readWithTheWheel(a: App, minimumMs: number): Promise<number> {
  const centre = await previewCentre(a);
  pointAt(centre);
  const started = Date.now();
  let bursts = 0;
  const burst = async (direction: "down" | "up", notches: number, delayMs: number) => {
    wheel(direction, notches, delayMs);
    await expectDocumentInView(a, `after ${++bursts} bursts of the wheel`);
  };
  const fractions = [0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.97, 1];
  while (Date.now() - started < minimumMs) {
    for (const fraction of fractions) {
      await scrollPreviewTo(a, fraction);
      await expectDocumentInView(a, `at ${fraction} of the page`);
      await burst("down", 30, 70);
      await burst("down", 6, 400);
      await burst("up", 20, 40);
    }
    for (const fraction of [...fractions].reverse()) {
      await scrollPreviewTo(a, fraction);
      await burst("up", 30, 70);
      await burst("down", 40, 20);
    }
  }
  return bursts;
}

describe("a long preview read with the mouse wheel", () => {
  const app = useApp("scrolling");

  test.each([100 * 1024, 1024 * 1024, 5 * 1024 * 1024])(
    "of %i bytes always shows the document's own text in view, and follows Ctrl+End, Ctrl+Home and the outline",
    async (bytes) => {
      const a = app();
      const { sections } = await openLong(a, bytes);

      // The whole of a short page by the wheel alone.
      if (bytes <= 100 * 1024) {
        const centre = await previewCentre(a);
        pointAt(centre);
        for (let steps = 0; !(await atEnd(a)); steps++) {
          expect(steps).toBeLessThan(200);
          wheel("down", 20, 15);
          await expectDocumentInView(a, "on the way down");
        }
        await animationsSettled(a);
        await a.screenshot(`scrolling-${bytes}-end-by-wheel`);
      }
      const bursts = await readWithTheWheel(a, 60_000);
      console.log(`${bytes} bytes: ${bursts} bursts of the wheel, the view checked after each`);
      await a.screenshot(`scrolling-${bytes}-wheel`);

      // The editor's ends bring the preview's ends, drawn at once.
      await clickIntoEditor(a);
      press(a, "ctrl+Home");
      await viewBecomes(a, "the document's first heading in view", (view) => view.text.includes("Long notes"));
      await expectDocumentInView(a, "after Ctrl+Home");
      press(a, "ctrl+End");
      await viewBecomes(a, "the document's last words in view", (view) => view.text.includes("Last words of the document."));
      await expectDocumentInView(a, "after Ctrl+End");
      await animationsSettled(a);
      await a.screenshot(`scrolling-${bytes}-ctrl-end`);

      // Typing at the end shows in the preview there.
      press(a, "Return", "Return");
      typeKeys("Typed at the very end.");
      await viewBecomes(a, "the typed line in view", (view) => view.text.includes("Typed at the very end."));
      press(a, "ctrl+Home");
      typeKeys("Typed at the top. ");
      await viewBecomes(a, "the line typed at the top in view", (view) => view.text.includes("Typed at the top. "));

      // An outline jump to a section in the middle draws that section.
      const middle = Math.floor(sections / 2);
      await showOutline(a);
      await clickOutlineEntry(a, `Section ${middle}`);
      await viewBecomes(a, `section ${middle} in view`, (view) => view.sections.some(([n]) => n === middle));
      await expectDocumentInView(a, "after the outline jump");
      await animationsSettled(a);
      await a.screenshot(`scrolling-${bytes}-outline`);
    },
    900_000,
  );
});

async function atEnd(a: App): Promise<boolean> {
  return a.browser.execute(() => {
    const scroller = document.querySelector("article.markdown-body")!.parentElement!;
    return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2;
  });
}

async function showOutline(a: App): Promise<void> {
  const tab = a.browser.$('aside [role="tablist"]').$("button*=Outline");
  await tab.click();
  await waitFor("the outline", async () => (await tab.getAttribute("aria-selected")) === "true");
}

async function clickOutlineEntry(a: App, title: string): Promise<void> {
  await waitFor(`the outline entry ${title}`, () =>
    a.browser.execute((wanted: string) => {
      const entry = [...document.querySelectorAll<HTMLButtonElement>('aside nav[aria-label="Outline"] li > button')].find(
        (button) => button.title === wanted,
      );
      entry?.scrollIntoView();
      entry?.click();
      return entry !== undefined;
    }, title),
  );
}

describe("a document of 25 MiB", () => {
  const app = useApp("scrolling-huge");

  test("shows its end at once after Ctrl+End in the source editor, and its top after Ctrl+Home", async () => {
    const a = app();
    const started = Date.now();
    // The longest the program opens, less the last section and the end.
    await openLong(a, MAX_DOCUMENT_BYTES - 4096);
    console.log(`25 MiB: the top of the preview after ${Date.now() - started} ms`);
    await clickIntoEditor(a);
    const pressed = Date.now();
    press(a, "ctrl+End");
    await viewBecomes(a, "the document's last words in view", (view) => view.text.includes("Last words of the document."));
    await expectDocumentInView(a, "after Ctrl+End");
    console.log(`25 MiB: the end in view ${Date.now() - pressed} ms after Ctrl+End`);
    await a.screenshot("scrolling-25MiB-end");
    press(a, "Return", "Return");
    typeKeys("Typed at the very end.");
    await viewBecomes(a, "the typed line in view", (view) => view.text.includes("Typed at the very end."));
    press(a, "ctrl+Home");
    await viewBecomes(a, "the document's first heading in view", (view) => view.text.includes("Long notes"));
    await expectDocumentInView(a, "after Ctrl+Home");
  }, 600_000);
});

