// The preview beside the source editor, on real files in a temporary folder: a page never
// outlives the document it was rendered from, each document opens at its top, in-page links
// bring their targets to the preview's top, and relative pictures load by the name as written.

import { copyFileSync, readFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { type App, repoRoot, sleep, useApp, xdotool } from "./harness";
import { clickButton, editorText, focusEditorEnd, folderFor, openDialog, openFromTopBar, put, tabs, waitFor } from "./page";

const AUTOSAVE_DELAY_MS = 1500;
const FIXTURES = path.join(repoRoot, "tests", "e2e", "fixtures");

/** A document whose page takes seconds to render: many wide tables, code blocks and formulas. */
function slowDocument(title: string, taskLine: string): string {
  const row = (r: number) => `| ${Array.from({ length: 12 }, (_, c) => `cell ${r}.${c} *em* \`code\``).join(" | ")} |`;
  const table = [
    `| ${Array.from({ length: 12 }, (_, c) => `Head ${c}`).join(" | ")} |`,
    `| ${Array.from({ length: 12 }, () => "---").join(" | ")} |`,
    ...Array.from({ length: 25 }, (_, r) => row(r)),
  ].join("\n");
  const code = ["```ts", ...Array.from({ length: 30 }, (_, i) => `const value${i} = compute(${i}, "text", [1, 2, 3]); // note`), "```"].join("\n");
  const math = "$$\n\\sum_{k=1}^{n} \\frac{k^2}{\\sqrt{k+1}} = \\int_0^1 x^2\\,dx + \\prod_{j=1}^{m} (1 + a_j)\n$$";
  const sections = Array.from({ length: 15 }, (_, i) => `## Part ${i + 1}\n\n${table}\n\n${code}\n\n${math}\n`);
  return `# ${title}\n\n${taskLine}\n\n${sections.join("\n")}`;
}

/** Closes every open tab, throwing away unsaved changes. */
async function closeAllTabs(a: App): Promise<void> {
  for (let guard = 0; guard < 20; guard++) {
    const open = await tabs(a);
    if (open.length === 0) return;
    await a.browser.execute(() => document.querySelector<HTMLButtonElement>('[data-tab-index="0"] button[aria-label="Close Tab"]')?.click());
    if (await openDialog(a)) await clickButton(a, '[role="dialog"]', "Don't Save");
    await waitFor("the tab to close", async () => (await tabs(a)).length < open.length);
  }
  throw new Error("tabs kept reappearing");
}

/** One application for the enclosing tests, each of which starts without open tabs. */
function useAppClosingTabs(name: string): () => App {
  const app = useApp(name);
  afterEach(async () => {
    await closeAllTabs(app());
  });
  return app;
}

/** The scroll positions of the source editor and the preview. */
async function scrollTops(a: App): Promise<{ source: number; preview: number }> {
  return a.browser.execute(() => ({
    source: document.querySelector(".cm-scroller")?.scrollTop ?? Number.NaN,
    preview: document.querySelector("article.markdown-body")?.parentElement?.scrollTop ?? Number.NaN,
  }));
}

describe("a page never outlives its document", () => {
  const app = useAppClosingTabs("preview-stale");

  test("switching to a slow document shows no page of the other one, and a task click on it edits nothing", async () => {
    const a = app();
    const folder = folderFor(a, "stale");
    const small = put(path.join(folder, "small.md"), "# Small\n\n- [ ] small task on line three\n");
    const slowText = slowDocument("Slow", "- [ ] slow task on line three");
    const slow = put(path.join(folder, "slow.md"), slowText);
    await a.browser.setTimeout({ script: 120_000 });
    const opening = Date.now();
    await openFromTopBar(a, slow, 60_000);
    await waitFor("the slow page", async () => (await a.browser.execute(() => document.querySelector("article h1")?.textContent)) === "Slow", 60_000);
    console.log(`the slow document opened and rendered in ${Date.now() - opening} ms`);
    await openFromTopBar(a, small, 60_000);
    await waitFor("the small page", async () => (await a.browser.execute(() => document.querySelector("article h1")?.textContent)) === "Small", 60_000);

    // Within the page: activate the slow document's tab, then watch every turn of the event
    // loop until its page is on the screen; whenever the small document's page is still shown,
    // click its task box, as a quick person would.
    const seen = (await a.browser.executeAsync((done: (result: unknown) => void) => {
      const tab = [...document.querySelectorAll<HTMLElement>("[data-tab-index]")].find((t) => t.textContent?.includes("slow.md"));
      if (!tab) return done({ error: "no tab of slow.md" });
      const started = performance.now();
      const result = { smallPageShown: 0, clicks: 0, blankTurns: 0, renderMs: 0 };
      tab.click();
      const look = () => {
        const article = document.querySelector("article.markdown-body");
        const heading = article?.querySelector("h1")?.textContent;
        if (heading === "Small") {
          result.smallPageShown += 1;
          const box = article!.querySelector<HTMLInputElement>('input[type="checkbox"][data-line="3"]');
          if (box && result.clicks < 3) {
            box.click();
            result.clicks += 1;
          }
        } else if (heading === undefined) {
          result.blankTurns += 1;
        }
        if (heading === "Slow") {
          result.renderMs = Math.round(performance.now() - started);
          return done(result);
        }
        if (performance.now() - started > 90_000) return done({ ...result, error: "the slow page never came" });
        setTimeout(look, 0);
      };
      setTimeout(look, 0);
    })) as { smallPageShown: number; clicks: number; blankTurns: number; renderMs: number; error?: string };
    console.log(`slow page after ${seen.renderMs} ms; small page seen ${seen.smallPageShown} times, blank ${seen.blankTurns} times`);

    expect(seen.error).toBeUndefined();
    // Long enough for an autosave of anything the clicks might have changed.
    await sleep(AUTOSAVE_DELAY_MS + 1500);
    expect((await editorText(a))?.split("\n")[2]).toBe("- [ ] slow task on line three");
    expect(readFileSync(slow, "utf8")).toBe(slowText);
    expect((await tabs(a)).map((t) => [t.name, t.dirty])).toEqual([
      ["slow.md", false],
      ["small.md", false],
    ]);
    expect(seen.smallPageShown).toBe(0);

    // Once its own page is there, its box works as ever.
    await a.browser.$('article.markdown-body input[type="checkbox"][data-line="3"]').click();
    await waitFor("the ticked box in the slow document", async () => (await editorText(a))?.includes("- [x] slow task on line three") ?? false, 30_000);
  }, 240_000);
});

describe("opening documents", () => {
  const app = useAppClosingTabs("preview-open");

  test("the next document opens at its top in both halves, whatever the previous one showed", async () => {
    const a = app();
    const folder = folderFor(a, "tops");
    const long = (title: string) =>
      `# ${title}\n\n${Array.from({ length: 150 }, (_, i) => `Line ${i + 1} of ${title}.`).join("\n\n")}\n`;
    await openFromTopBar(a, put(path.join(folder, "first.md"), long("First")));
    await waitFor("the first page", async () => (await a.browser.execute(() => document.querySelector("article h1")?.textContent)) === "First");
    // The wheel turned over the preview until the source has followed: a freshly opened
    // document's halves take a moment before they scroll together.
    const box = await a.browser.execute(() => {
      const rect = document.querySelector("article.markdown-body")!.parentElement!.getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
    });
    const window = a.window();
    xdotool("mousemove", String(Math.round(window.x + box.x)), String(Math.round(window.y + box.y)));
    await waitFor("the source to follow", async () => {
      xdotool("click", "--repeat", "5", "--delay", "30", "5");
      return (await scrollTops(a)).source > 0;
    });

    await openFromTopBar(a, put(path.join(folder, "second.md"), long("Second")));
    await waitFor("the second page", async () => (await a.browser.execute(() => document.querySelector("article h1")?.textContent)) === "Second");
    await sleep(500);

    expect(await scrollTops(a)).toEqual({ source: 0, preview: 0 });
  });

  test("a relative picture loads by its name as written, and by its decoded name", async () => {
    const a = app();
    const folder = folderFor(a, "pictures");
    // One file literally named with "%20", one with a blank written as "%20" in the link.
    copyFileSync(path.join(FIXTURES, "showcase", "figure.png"), path.join(folder, "a%20b.png"));
    copyFileSync(path.join(FIXTURES, "showcase", "figure.png"), path.join(folder, "c d.png"));
    await openFromTopBar(a, put(path.join(folder, "pictures.md"), "# Pictures\n\n![literal](a%20b.png)\n\n![blank](c%20d.png)\n"));

    const loaded = () =>
      a.browser.execute(() =>
        [...document.querySelectorAll<HTMLImageElement>("article.markdown-body img")].map((img) => [img.alt, img.complete && img.naturalWidth === 480]),
      );
    await waitFor("both pictures", async () => {
      const pictures = await loaded();
      return pictures.length === 2 && pictures.every(([, ok]) => ok);
    }, 10_000).catch(() => undefined);
    expect(await loaded()).toEqual([
      ["literal", true],
      ["blank", true],
    ]);
    await app().screenshot("preview-relative-pictures");
  });
});

describe("the window's chrome at its breakpoints", () => {
  const app = useApp("preview-breakpoints");

  async function resize(a: App, width: number): Promise<void> {
    await a.call("window.set_size", { width, height: 800 });
    await waitFor(`a window ${width} px wide`, async () => (await a.browser.execute(() => window.innerWidth)) === width);
    await sleep(300);
  }

  // The window cannot be made narrower than 640 px, so the 560 px step is checked on the
  // stylesheet alone (ui/styles/breakpoints.test.ts).
  test("the top bar hides the product name below 720 px, not at 720 px", async () => {
    const a = app();
    const nameShown = () =>
      a.browser.execute(() => {
        const name = [...document.querySelectorAll("header button span")].find((span) => span.textContent === "Tindra Markdown");
        return name !== undefined && getComputedStyle(name).display !== "none";
      });
    try {
      const seen: Record<number, unknown> = {};
      for (const width of [721, 720, 719]) {
        await resize(a, width);
        seen[width] = await nameShown();
      }
      expect(seen).toEqual({ 721: true, 720: true, 719: false });
    } finally {
      await resize(a, 1280);
    }
  });

  test("the sidebar keeps its chosen tab when the window narrows past 680 px and widens again", async () => {
    const a = app();
    const selected = () => a.browser.execute(() => document.querySelector('aside [role="tab"][aria-selected="true"]')?.textContent ?? null);
    try {
      await a.browser.$("aside").$('[role="tab"]*=Outline').click();
      await waitFor("the Outline tab", async () => (await selected()) === "Outline");
      // The layout follows the window a moment after the window has its new size.
      const scrim = () => a.browser.$('[data-testid="sidebar-scrim"]').isExisting();
      await resize(a, 660);
      await waitFor("the drawer over its scrim", scrim);
      expect(await selected()).toBe("Outline");
      await resize(a, 1280);
      await waitFor("the sidebar beside the document again", async () => !(await scrim()));
      expect(await selected()).toBe("Outline");
    } finally {
      await resize(a, 1280);
    }
  });
});

describe("in-page links in the split view", () => {
  // Smooth scrolling as a person sees it (the desktop's animations stay on), in fresh documents,
  // where the source editor has not yet measured most of its lines.
  const app = useAppClosingTabs("preview-links");

  const filler = (label: string, n: number) =>
    Array.from({ length: n }, (_, i) => `${label} paragraph ${i + 1}, long enough to wrap in a narrow pane of the split view.`).join("\n\n");
  const guide = [
    "# Guide",
    filler("Opening", 12),
    "Jump to the [details](#details) or read the note[^note].",
    filler("Middle", 60),
    "## Details",
    "The details themselves.",
    filler("Closing", 60),
    "[^note]: The note at the very end.",
    "",
  ].join("\n\n");

  interface Place {
    offset: number;
    scrollTop: number;
    maxScrollTop: number;
  }

  async function placeOf(a: App, selector: string): Promise<Place | null> {
    return a.browser.execute((css: string) => {
      const scroller = document.querySelector("article.markdown-body")?.parentElement;
      const target = document.querySelector(css);
      if (!scroller || !target) return null;
      return {
        offset: target.getBoundingClientRect().top - scroller.getBoundingClientRect().top,
        scrollTop: scroller.scrollTop,
        maxScrollTop: scroller.scrollHeight - scroller.clientHeight,
      };
    }, selector);
  }

  /** Waits until the preview has kept its scroll position for a second, and answers the place of `selector` then. */
  async function atRest(a: App, selector: string): Promise<Place> {
    let last: Place | null = null;
    let since = Date.now();
    return waitFor(
      "the preview to come to rest",
      async () => {
        const place = await placeOf(a, selector);
        if (!place) return false;
        if (place.scrollTop !== last?.scrollTop) since = Date.now();
        last = place;
        return Date.now() - since >= 1_000 && place;
      },
      20_000,
    );
  }

  const jumps = [
    { link: "a link to a heading far below", click: 'a[href="#details"]', target: "#user-content-details", first: [] as string[] },
    { link: "a footnote reference", click: "a[data-footnote-ref]", target: "section[data-footnotes] li", first: [] },
    { link: "a footnote back-reference", click: "a[data-footnote-backref]", target: "a[data-footnote-ref]", first: ["a[data-footnote-ref]"] },
  ];

  // Each case three times over, each time in a document of its own.
  test.each(jumps.flatMap((jump) => [1, 2, 3].map((round) => ({ ...jump, round }))))(
    "$link brings its target to the top of the preview (round $round)",
    async ({ click, target, first, round }) => {
      const a = app();
      const file = put(path.join(folderFor(a, `links-${click.replace(/\W+/g, "")}-${round}`), "guide.md"), guide);
      await openFromTopBar(a, file);
      await waitFor("the page", async () => (await placeOf(a, click)) !== null);
      for (const step of first) {
        await a.browser.$(`article.markdown-body ${step}`).click();
        await atRest(a, step);
      }

      await a.browser.$(`article.markdown-body ${click}`).click();
      const place = await atRest(a, target);

      // At the top, unless the page ends before the target could get there.
      const reachable = place.scrollTop < place.maxScrollTop - 1;
      expect(reachable ? Math.abs(place.offset) : 0, JSON.stringify(place)).toBeLessThan(3);
      expect(place.offset, JSON.stringify(place)).toBeGreaterThan(-3);
      if (!reachable) expect(place.offset).toBeLessThan(await a.browser.execute(() => document.querySelector("article.markdown-body")!.parentElement!.clientHeight));
    },
    60_000,
  );
});

describe("a long page drawn around the view", () => {
  const app = useAppClosingTabs("preview-copy");

  test("a selection from its top to its end copies every paragraph, drawn or not, and pastes as text", async () => {
    const a = app();
    const sentence = "of the long page, long enough that some hundreds of them make a few dozen blocks of the page.";
    const paragraphs = Array.from({ length: 600 }, (_, i) => `Paragraph ${i + 1} ${sentence}`);
    const file = put(path.join(folderFor(a, "copy"), "long.md"), `${paragraphs.join("\n\n")}\n`);
    await openFromTopBar(a, file);
    await waitFor(
      "the whole page rendered",
      async () => a.browser.execute(() => document.querySelector("article.markdown-body")?.getAttribute("aria-busy") === "false"),
      30_000,
    );

    // The selection starts in the third paragraph; the preview then goes to the page's end.
    await a.browser.execute(() => {
      (document.activeElement as HTMLElement | null)?.blur();
      const third = [...document.querySelectorAll("article.markdown-body p")].find((p) => p.textContent?.startsWith("Paragraph 3 "))!;
      getSelection()!.setBaseAndExtent(third.firstChild!, 10, third.firstChild!, 10);
    });
    // As a person's hand would, the scrolling comes after the selection has begun.
    await sleep(300);
    await a.browser.execute(() => {
      const scroller = document.querySelector("article.markdown-body")!.parentElement!;
      scroller.scrollTop = scroller.scrollHeight;
    });
    const drawn = await waitFor("the end of the page drawn", async () =>
      a.browser.execute(() => {
        const texts = [...document.querySelectorAll("article.markdown-body p")].map((p) => p.textContent ?? "");
        return texts.some((text) => text.startsWith("Paragraph 600 ")) ? texts : null;
      }),
    30_000);
    // The middle is not drawn, but the block holding the selection's start still is.
    expect(drawn).not.toContain(`Paragraph 300 ${sentence}`);
    expect(drawn).toContain(`Paragraph 3 ${sentence}`);

    // Extended to the end as a shift-click would, then copied and pasted with the keyboard.
    await a.browser.execute(() => {
      const last = [...document.querySelectorAll("article.markdown-body p")].find((p) => p.textContent?.startsWith("Paragraph 600 "))!;
      getSelection()!.extend(last.firstChild!, 13);
    });
    xdotool("windowfocus", "--sync", a.window().id);
    xdotool("key", "--clearmodifiers", "ctrl+c");
    await focusEditorEnd(a);
    xdotool("key", "--clearmodifiers", "ctrl+v");
    const pasted = await waitFor("the paste in the editor", async () => {
      const text = (await editorText(a)) ?? "";
      return text.length > paragraphs.join("\n\n").length + 100 ? text.slice(paragraphs.join("\n\n").length + 1) : null;
    });
    const lines = pasted.split("\n").filter((line) => line.trim() !== "");
    expect(lines[0]).toBe(`3 ${sentence}`);
    expect(lines).toHaveLength(598);
    expect(lines).toContain(`Paragraph 300 ${sentence}`);
    expect(lines.at(-1)).toBe("Paragraph 600");
  });
});
