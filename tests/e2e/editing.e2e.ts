// The editing window as a person uses it, on real files in a temporary folder: opening from the
// top bar, typing and autosave, saving a new document, ticking task boxes in the preview,
// closing a tab with unsaved changes, reordering tabs with the pointer, the session across a
// restart, in-page links in the preview, and pictures of a rich document in both themes and in
// the narrow layout.

import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterEach, beforeAll, describe, expect, test } from "vitest";
import { type App, entryUrl, launchApp, repoRoot, sleep, useApp, xdotool } from "./harness";
import { type DialogView, type TabState, clickButton, editorText, focusEditorEnd, folderFor, openDialog, previewText, put, storedSettings, tabs, settingsPath, waitFor } from "./page";

const AUTOSAVE_DELAY_MS = 1500;
const FIXTURES = path.join(repoRoot, "tests", "e2e", "fixtures");

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

// ---------------------------------------------------------------------------------------------
// Reading the window

async function tabNames(a: App): Promise<string[]> {
  return (await tabs(a)).map((tab) => tab.name);
}

async function tab(a: App, name: string): Promise<TabState> {
  const found = (await tabs(a)).find((t) => t.name === name);
  if (!found) throw new Error(`no tab named ${name}; tabs: ${(await tabNames(a)).join(", ")}`);
  return found;
}

async function rectOf(a: App, selector: string): Promise<Rect> {
  const rect = await a.browser.execute((css: string) => {
    const element = document.querySelector(css);
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }, selector);
  if (!rect) throw new Error(`nothing matches ${selector}`);
  return rect;
}

const tabSelector = (index: number) => `[data-tab-index="${index}"]`;

async function tabIndex(a: App, name: string): Promise<number> {
  const index = (await tabNames(a)).indexOf(name);
  if (index < 0) throw new Error(`no tab named ${name}`);
  return index;
}

// ---------------------------------------------------------------------------------------------
// Acting

/** Opens `file` through the top bar's Open File button, the open dialog answered with it. */
async function openFromTopBar(a: App, file: string): Promise<void> {
  await a.call("test.queue_dialog_answers", { answers: [file] });
  const button = await a.browser.$("header").$("button*=Open File");
  await button.click();
  await waitFor(`the tab of ${path.basename(file)}`, async () =>
    (await tabs(a)).some((t) => t.active && t.title === file),
  );
}

/** Screen coordinates of a point of the page, for the X pointer. */
function onScreen(a: App, x: number, y: number): [number, number] {
  const win = a.window();
  return [Math.round(win.x + x), Math.round(win.y + y)];
}

function centreOf(rect: Rect): [number, number] {
  return [rect.left + rect.width / 2, rect.top + rect.height / 2];
}

/** Parks the X pointer outside the window, so that no hover state stays behind. */
function parkPointer(): void {
  xdotool("mousemove", "5", "995");
}

/** A real pointer drag with the first button, in small steps, from one page point to another. */
async function pointerDrag(a: App, from: [number, number], to: [number, number]): Promise<void> {
  const [fx, fy] = onScreen(a, ...from);
  const [tx, ty] = onScreen(a, ...to);
  xdotool("mousemove", String(fx), String(fy));
  await sleep(150);
  xdotool("mousedown", "1");
  await sleep(100);
  const steps = 15;
  for (let i = 1; i <= steps; i++) {
    xdotool("mousemove", String(Math.round(fx + ((tx - fx) * i) / steps)), String(Math.round(fy + ((ty - fy) * i) / steps)));
    await sleep(30);
  }
  await sleep(150);
  xdotool("mouseup", "1");
  await sleep(150);
  parkPointer();
}

/** Asks to close the tab `name` by hovering it and pressing its close button. */
async function closeWithButton(a: App, name: string): Promise<void> {
  const index = await tabIndex(a, name);
  // The button shows only while the pointer is over its tab, as for a person.
  const [x, y] = onScreen(a, ...centreOf(await rectOf(a, tabSelector(index))));
  xdotool("mousemove", String(x), String(y));
  await sleep(150);
  const [bx, by] = onScreen(a, ...centreOf(await rectOf(a, `${tabSelector(index)} button[aria-label="Close Tab"]`)));
  xdotool("mousemove", String(bx), String(by));
  await sleep(100);
  xdotool("click", "1");
  await sleep(150);
  parkPointer();
}

/** Asks to close the tab `name` with a middle click on it. */
async function closeWithMiddleClick(a: App, name: string): Promise<void> {
  const index = await tabIndex(a, name);
  const rect = await rectOf(a, tabSelector(index));
  // On the name, clear of the close button at the tab's end.
  const [x, y] = onScreen(a, rect.left + 40, rect.top + rect.height / 2);
  xdotool("mousemove", String(x), String(y));
  await sleep(100);
  xdotool("click", "2");
  await sleep(150);
  parkPointer();
}

/** Closes every open tab, throwing away unsaved changes, so each test starts on an empty window. */
async function closeAllTabs(a: App): Promise<void> {
  for (let guard = 0; guard < 20; guard++) {
    const open = await tabs(a);
    if (open.length === 0) return;
    await closeWithButton(a, open[0]!.name);
    if (await openDialog(a)) await clickButton(a, '[role="dialog"]', "Don't Save");
    await waitFor("the tab to close", async () => (await tabs(a)).length < open.length);
  }
  throw new Error("tabs kept reappearing");
}

async function setThemePreference(a: App, wanted: "light" | "dark"): Promise<void> {
  for (let clicks = 0; clicks < 3; clicks++) {
    if (storedSettings(a).theme === wanted) break;
    const before = storedSettings(a).theme;
    await a.browser.$('button[aria-label="Toggle Theme"]').click();
    await waitFor("the theme preference to be stored", async () => storedSettings(a).theme !== before);
  }
  await waitFor(`the ${wanted} theme`, async () =>
    (await a.browser.execute(() => document.documentElement.dataset.theme)) === wanted,
  );
  // Colours change with a transition: the picture is taken once it has finished.
  await sleep(600);
}

// =============================================================================================

describe("editing with autosave on", () => {
  const app = useApp("editing");

  afterEach(async () => {
    await closeAllTabs(app());
  });

  test("Open File in the top bar opens the chosen file in a tab, in the editor and the preview", async () => {
    const file = put(path.join(folderFor(app(), "open"), "Reading List.md"), "# Reading list\n\nThe *first* book.\n\n1. Dune\n2. Solaris\n");
    const before = (await app().call<unknown[]>("test.dialog_requests")).length;

    await openFromTopBar(app(), file);

    expect(await tabs(app())).toEqual([{ name: "Reading List.md", active: true, dirty: false, title: file }]);
    expect(await editorText(app())).toBe(readFileSync(file, "utf8"));
    // The page renders away from the interface's thread: it follows a moment later.
    await waitFor("the preview", async () => (await previewText(app()))?.includes("Solaris"));
    const rendered = await app().browser.execute(() => {
      const article = document.querySelector("article.markdown-body")!;
      return {
        heading: article.querySelector("h1")?.textContent,
        emphasis: article.querySelector("p em")?.textContent,
        items: [...article.querySelectorAll("ol li")].map((li) => li.textContent),
      };
    });
    expect(rendered).toEqual({ heading: "Reading list", emphasis: "first", items: ["Dune", "Solaris"] });
    // The dialog offered Markdown and text files only.
    expect((await app().call<unknown[]>("test.dialog_requests")).slice(before)).toEqual([
      {
        kind: "open",
        title: "Open File",
        directory: false,
        multiple: false,
        filters: [{ name: "Markdown", extensions: ["md", "markdown", "mdx", "txt"] }],
      },
    ]);
  });

  test("typing marks the tab dirty; the file is written only once typing has paused for the autosave delay", async () => {
    const original = "# Draft\n\nfirst line\n";
    const file = put(path.join(folderFor(app(), "autosave"), "draft.md"), original);
    await openFromTopBar(app(), file);
    await focusEditorEnd(app());

    // One key every 450 ms for well over the delay: the pauses are all shorter than it, so
    // nothing may be written yet. A read that finished less than the delay after the last key
    // was sent cannot have missed a save, because the countdown starts when the key arrives.
    const typed = "abcdefgh";
    const typingStarted = Date.now();
    let lastKeySent = 0;
    for (const key of typed) {
      lastKeySent = Date.now();
      await app().browser.keys(key);
      expect((await tab(app(), "draft.md")).dirty).toBe(true);
      await sleep(450);
      const onDisk = readFileSync(file, "utf8");
      if (Date.now() - lastKeySent < AUTOSAVE_DELAY_MS) expect(onDisk).toBe(original);
    }
    const expected = `${original}${typed}`;
    expect(await editorText(app())).toBe(expected);
    expect(lastKeySent - typingStarted).toBeGreaterThan(AUTOSAVE_DELAY_MS * 2);

    // After the last key: unchanged while the delay runs, then written once.
    const reads: { at: number; content: string }[] = [];
    const saved = await waitFor("the autosave", async () => {
      const content = readFileSync(file, "utf8");
      reads.push({ at: Date.now() - lastKeySent, content });
      return content === expected;
    });
    expect(saved).toBe(true);
    const early = reads.filter((read) => read.at < AUTOSAVE_DELAY_MS);
    expect(early.length).toBeGreaterThan(3);
    for (const read of early) expect(read.content, `read ${read.at} ms after the last key`).toBe(original);

    await waitFor("the dirty dot to go away", async () => !(await tab(app(), "draft.md")).dirty);
    expect(readFileSync(file, "utf8")).toBe(await editorText(app()));
  });

  test("New File makes an Untitled tab; Save asks for a path, writes the text there and renames the tab", async () => {
    const target = path.join(folderFor(app(), "new"), "nested", "first note.md");
    await app().browser.$("header").$("button*=New File").click();
    await waitFor("the Untitled tab", async () => (await tabs(app())).some((t) => t.name === "Untitled"));
    expect(await tabs(app())).toEqual([{ name: "Untitled", active: true, dirty: true, title: "Untitled" }]);
    expect(await editorText(app())).toBe("# Untitled\n\nStart writing your Markdown here…\n");

    await focusEditorEnd(app());
    await app().browser.keys("Saved by hand.");
    const content = await editorText(app());
    expect(content).toBe("# Untitled\n\nStart writing your Markdown here…\nSaved by hand.");

    // An untitled document is never autosaved: only Save gives it a file.
    await sleep(AUTOSAVE_DELAY_MS + 700);
    expect((await tab(app(), "Untitled")).dirty).toBe(true);

    const before = (await app().call<unknown[]>("test.dialog_requests")).length;
    await app().call("test.queue_dialog_answers", { answers: [target] });
    await app().browser.$('button[aria-label^="Save"]').click();

    await waitFor("the renamed tab", async () => (await tabs(app())).some((t) => t.name === "first note.md"));
    expect(await tabs(app())).toEqual([{ name: "first note.md", active: true, dirty: false, title: target }]);
    expect(readFileSync(target, "utf8")).toBe(content);
    expect((await app().call<unknown[]>("test.dialog_requests")).slice(before)).toEqual([
      { kind: "save", title: "Save Markdown file", defaultPath: "Untitled.md", filters: [{ name: "MD", extensions: ["md"] }] },
    ]);
    // The Save button is only enabled while there is something to save.
    expect(await app().browser.$('button[aria-label^="Save"]').isEnabled()).toBe(false);
  });

  describe("a task box ticked in the preview edits the source", () => {
    const source = "# Errands\n\n- [ ] buy milk\n- [x] post the letter\n\n3) [X] book the tickets\n";
    const cases = [
      { box: "an open box", line: 3, before: "- [ ] buy milk", after: "- [x] buy milk" },
      { box: "a ticked box", line: 4, before: "- [x] post the letter", after: "- [ ] post the letter" },
      { box: "an upper-case box in a numbered list", line: 6, before: "3) [X] book the tickets", after: "3) [ ] book the tickets" },
    ];

    test.each(cases)("$box", async ({ line, before, after }) => {
      const file = put(path.join(folderFor(app(), `tasks-${line}`), "errands.md"), source);
      await openFromTopBar(app(), file);
      const box = app().browser.$(`article.markdown-body input[type="checkbox"][data-line="${line}"]`);
      await box.waitForClickable({ timeout: 5_000 });
      const wasChecked = await box.isSelected();

      await box.click();

      await waitFor("the edited source", async () => (await editorText(app()))?.includes(after) ?? false);
      const lines = (await editorText(app()))!.split("\n");
      const expected = source.split("\n");
      expected[line - 1] = after;
      expect(lines).toEqual(expected);
      expect(source.split("\n")[line - 1]).toBe(before);
      expect((await tab(app(), "errands.md")).dirty).toBe(true);
      // The box follows the text that came back.
      await waitFor("the box to follow the text", async () => (await box.isSelected()) !== wasChecked);
      // Like typing, the edit is autosaved after the delay.
      await waitFor("the autosave of the ticked box", async () => readFileSync(file, "utf8").split("\n")[line - 1] === after);
    });
  });

  test("dragging a tab onto another moves it to that place; a drop outside the tabs changes nothing", async () => {
    const folder = folderFor(app(), "reorder");
    for (const name of ["a.md", "b.md", "c.md"]) await openFromTopBar(app(), put(path.join(folder, name), `# ${name}\n`));
    expect(await tabNames(app())).toEqual(["a.md", "b.md", "c.md"]);
    const active = (await tabs(app())).find((t) => t.active)!.name;

    const steps: { drag: string; onto: string | "editor"; order: string[] }[] = [
      { drag: "a.md", onto: "c.md", order: ["b.md", "c.md", "a.md"] },
      { drag: "a.md", onto: "b.md", order: ["a.md", "b.md", "c.md"] },
      { drag: "c.md", onto: "b.md", order: ["a.md", "c.md", "b.md"] },
      { drag: "a.md", onto: "editor", order: ["a.md", "c.md", "b.md"] },
    ];
    for (const { drag, onto, order } of steps) {
      const from = centreOf(await rectOf(app(), tabSelector(await tabIndex(app(), drag))));
      const to = centreOf(await rectOf(app(), onto === "editor" ? ".cm-content" : tabSelector(await tabIndex(app(), onto))));
      // Grab the tab by its name, away from the close button.
      from[0] -= 30;
      await pointerDrag(app(), from, to);
      await waitFor(`the order ${order.join(", ")}`, async () => (await tabNames(app())).join() === order.join());
      expect(await tabNames(app()), `${drag} onto ${onto}`).toEqual(order);
    }
    // Reordering is not switching.
    expect((await tabs(app())).find((t) => t.active)?.name).toBe(active);
    await app().screenshot("editing-tabs-reordered");
  });

  describe("pictures of a rich document", () => {
    /** What a person checks on the rendered page: the picture, the math, colours, table, notes. */
    const renderedParts = () =>
      app().browser.execute(() => {
        const article = document.querySelector("article.markdown-body")!;
        const img = article.querySelector("img");
        return {
          headings: [...article.querySelectorAll("h1, h2")].map((h) => h.textContent),
          imageLoaded: img !== null && img.complete && img.naturalWidth === 480 && img.naturalHeight === 200,
          imageSource: img?.getAttribute("src")?.split(":")[0],
          inlineMath: article.querySelectorAll("p math:not([display='block'])").length,
          displayMath: article.querySelectorAll("math[display='block']").length,
          mathHasLayout: [...article.querySelectorAll("math")].every((m) => m.getBoundingClientRect().width > 10),
          tableRows: article.querySelectorAll("table tbody tr").length,
          taskBoxes: [...article.querySelectorAll<HTMLInputElement>("input[type='checkbox']")].map((b) => b.checked),
          highlighted: article.querySelectorAll("pre code .hljs-keyword").length,
          quote: article.querySelector("blockquote")?.textContent?.trim(),
          footnotes: article.querySelectorAll("section[data-footnotes] li").length,
        };
      });

    test("split view in light and dark, and the narrow layout", async () => {
      const folder = folderFor(app(), "showcase");
      copyFileSync(path.join(FIXTURES, "showcase", "showcase.md"), path.join(folder, "showcase.md"));
      copyFileSync(path.join(FIXTURES, "showcase", "figure.png"), path.join(folder, "figure.png"));
      await openFromTopBar(app(), path.join(folder, "showcase.md"));

      await waitFor("the local picture to load", async () => (await renderedParts()).imageLoaded);
      expect(await renderedParts()).toEqual({
        // The last one is the footnotes' heading, there for screen readers only.
        headings: ["Field Notes", "Table", "Tasks", "Math", "Code", "Figure", "Footnotes"],
        imageLoaded: true,
        imageSource: "tindra-file",
        inlineMath: 1,
        displayMath: 1,
        mathHasLayout: true,
        tableRows: 3,
        taskBoxes: [true, false, false],
        highlighted: 4,
        quote: "Observation is the first step; the notebook is the second.",
        footnotes: 1,
      });

      // Three places of the page: its top, the math section, its end.
      const scrollPreview = (place: "top" | "math" | "end") =>
        app().browser.execute((where: string) => {
          const scroller = document.querySelector("article.markdown-body")!.parentElement!;
          const heading = document.getElementById("user-content-math")!;
          const top =
            where === "top"
              ? 0
              : where === "end"
                ? scroller.scrollHeight
                : scroller.scrollTop + heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 16;
          scroller.scrollTo({ top, behavior: "instant" });
        }, place);

      for (const theme of ["light", "dark"] as const) {
        await setThemePreference(app(), theme);
        for (const place of ["top", "math", "end"] as const) {
          await scrollPreview(place);
          await sleep(400);
          await app().screenshot(`editing-split-${theme}-${place}`);
        }
      }

      await app().call("window.set_size", { width: 660, height: 800 });
      try {
        await waitFor("the narrow layout", async () => (await app().browser.execute(() => window.innerWidth)) <= 680);
        await sleep(600);
        // The visible sidebar becomes a drawer over the document.
        expect(await app().browser.$('[data-testid="sidebar-scrim"]').isExisting()).toBe(true);
        await app().screenshot("editing-narrow-dark-drawer");
        await app().browser.$('[data-testid="sidebar-scrim"]').click();
        await waitFor("the drawer to close", async () => !(await app().browser.$('[data-testid="sidebar-scrim"]').isExisting()));
        await sleep(600);
        await scrollPreview("top");
        await sleep(300);
        // Source above, preview below.
        const [source, preview] = await Promise.all([rectOf(app(), ".cm-editor"), rectOf(app(), "article.markdown-body")]);
        expect(preview.top).toBeGreaterThan(source.top + source.height - 2);
        await app().screenshot("editing-narrow-dark");
        await setThemePreference(app(), "light");
        await app().screenshot("editing-narrow-light");
      } finally {
        await app().call("window.set_size", { width: 1280, height: 820 });
        await waitFor("the wide layout again", async () => (await app().browser.execute(() => window.innerWidth)) === 1280);
        // Hiding the drawer hid the sidebar for good; bring it back for whatever runs next.
        if (storedSettings(app()).sidebarVisible === false) {
          await app().browser.$('button[aria-label^="Toggle Sidebar"]').click();
        }
      }
    });
  });
});

// =============================================================================================

describe("in-page links in the preview", () => {
  // Jumps are instant here: the desktop's animations are off, which the page sees as a wish for
  // reduced motion. A smooth jump in the split view can be cut short by the source editor's
  // scroll following it (reported separately), which would make these checks depend on timing;
  // what the link chooses as its target is the same either way.
  const app = useApp("editing-links");
  beforeAll(async () => {
    const gtk = path.join(app().root, "config", "gtk-3.0");
    mkdirSync(gtk, { recursive: true });
    writeFileSync(path.join(gtk, "settings.ini"), "[Settings]\ngtk-enable-animations=false\n");
    await app().restart();
    expect(await app().browser.execute(() => matchMedia("(prefers-reduced-motion: reduce)").matches)).toBe(true);
  });

  afterEach(async () => {
    await closeAllTabs(app());
  });

  const filler = (n: number) =>
    Array.from({ length: n }, (_, i) => `Paragraph ${i + 1} of the filler that pushes the next part out of view.\n`).join("\n");
  const guide =
    `# Guide\n\nStart at the [introduction](#intro) or read the note[^note].\n\n${filler(40)}\n` +
    `## Intro\n\nThe introduction itself.\n\n${filler(40)}\n[^note]: The note at the very end.\n`;

  interface Place {
    /** Distance of the element's top from the preview's top edge. */
    offset: number;
    visible: boolean;
  }

  /**
   * Clicks `link` in the preview and returns where each of `selectors` sat right after the
   * click had been handled, before anything else could move the preview, and the preview's
   * scroll position then.
   */
  async function clickAndPlace(link: string, selectors: string[]): Promise<{ scrollTop: number; places: (Place | null)[] }> {
    await app().browser.execute((css: string[]) => {
      const w = window as unknown as { __afterClick?: unknown };
      w.__afterClick = null;
      // The document hears the click after the page's own handler, which scrolls at once.
      document.addEventListener(
        "click",
        () => {
          const scroller = document.querySelector("article.markdown-body")!.parentElement!;
          const box = scroller.getBoundingClientRect();
          w.__afterClick = {
            scrollTop: scroller.scrollTop,
            places: css.map((selector) => {
              const element = document.querySelector(selector);
              if (!element) return null;
              const r = element.getBoundingClientRect();
              return { offset: r.top - box.top, visible: r.bottom > box.top && r.top < box.bottom };
            }),
          };
        },
        { once: true },
      );
    }, selectors);
    await app().browser.$(link).click();
    const result = await waitFor("the click to be handled", () =>
      app().browser.execute(() => (window as unknown as { __afterClick?: unknown }).__afterClick ?? undefined),
    );
    // Following a fragment never navigates the page itself.
    expect(await app().browser.getUrl()).toBe(entryUrl);
    return result as { scrollTop: number; places: (Place | null)[] };
  }

  test("a link to #intro brings the heading Intro to the top of the preview", async () => {
    await openFromTopBar(app(), put(path.join(folderFor(app(), "intro"), "guide.md"), guide));
    const intro = "#user-content-intro";

    const { scrollTop, places } = await clickAndPlace('article.markdown-body a[href="#intro"]', [intro]);

    expect(scrollTop).toBeGreaterThan(0);
    expect(places[0]!.visible).toBe(true);
    expect(Math.abs(places[0]!.offset)).toBeLessThan(2);
  });

  test("a footnote reference jumps to the footnote, and its back-reference jumps back", async () => {
    await openFromTopBar(app(), put(path.join(folderFor(app(), "footnote"), "guide.md"), guide));
    const reference = "article.markdown-body a[data-footnote-ref]";
    const note = "article.markdown-body section[data-footnotes] li";

    const there = await clickAndPlace(reference, [note, reference]);
    expect(there.scrollTop).toBeGreaterThan(0);
    expect(there.places.map((place) => place?.visible)).toEqual([true, false]);

    const back = await clickAndPlace("article.markdown-body a[data-footnote-backref]", [note, reference]);
    expect(back.places.map((place) => place?.visible)).toEqual([false, true]);
    // The reference comes to the top, as far as the page can scroll.
    expect(Math.abs(back.places[1]!.offset)).toBeLessThan(2);
  });
});

// =============================================================================================

describe("closing a tab with unsaved changes", () => {
  // Autosave would write the document while the question is open; with it off, "Don't Save"
  // really throws the typed text away.
  const app = useApp("editing-close");

  const ways = [
    { way: "its close button", close: closeWithButton },
    { way: "a middle click", close: closeWithMiddleClick },
  ];

  test.each(ways)("asked through $way: Cancel keeps it, Don't Save closes it and leaves the file as it was", async ({ way, close }) => {
    const a = app();
    if (storedSettings(a).autosaveEnabled !== false) {
      const file = settingsPath(a);
      mkdirSync(path.dirname(file), { recursive: true });
      writeFileSync(file, JSON.stringify({ settings: { ...storedSettings(a), autosaveEnabled: false } }, null, 2));
      await a.restart();
    }
    const original = "# Keep me\n\nAs written on disk.\n";
    const file = put(path.join(folderFor(a, way.replaceAll(" ", "-")), "keep.md"), original);
    await openFromTopBar(a, file);
    await focusEditorEnd(a);
    await a.browser.keys("unsaved words");
    await waitFor("the dirty dot", async () => (await tab(a, "keep.md")).dirty);

    await close(a, "keep.md");
    const dialog = await waitFor("the question", () => openDialog(a));
    expect(dialog).toEqual({
      title: "Save changes?",
      message: '"keep.md" has unsaved changes. Do you want to save them before closing?',
      buttons: ["Cancel", "Don't Save", "Save"],
    });
    await a.screenshot(`editing-close-question-${way.replaceAll(" ", "-")}`);

    await clickButton(a, '[role="dialog"]', "Cancel");
    await waitFor("the question to go", async () => (await openDialog(a)) === null);
    expect(await tabs(a)).toEqual([{ name: "keep.md", active: true, dirty: true, title: file }]);
    expect(await editorText(a)).toBe(`${original}unsaved words`);

    await close(a, "keep.md");
    await waitFor("the question again", () => openDialog(a));
    await clickButton(a, '[role="dialog"]', "Don't Save");
    await waitFor("the tab to close", async () => (await tabs(a)).length === 0);
    expect(await openDialog(a)).toBeNull();
    expect(readFileSync(file, "utf8")).toBe(original);
  });
});

// =============================================================================================

describe("session across a restart", () => {
  test("the open folder, the tabs in order with their view modes, and the active tab come back", async () => {
    const a = await launchApp({ name: "editing-session" });
    try {
      const project = folderFor(a, "project");
      const files = Object.fromEntries(
        ["one.md", "two.md", "three.md"].map((name) => [name, put(path.join(project, name), `# ${name}\n\nText of ${name}.\n`)]),
      );
      const outside = put(path.join(folderFor(a, "elsewhere"), "outside.md"), "# Outside\n\nNot in the folder.\n");

      await a.call("test.queue_dialog_answers", { answers: [project] });
      await clickButton(a, "aside", "Open Folder");
      await waitFor("the folder in the explorer", () => a.browser.$('aside [role="tree"][aria-label="project"]').isExisting());

      for (const file of [files["one.md"]!, files["two.md"]!, files["three.md"]!, outside]) await openFromTopBar(a, file);
      // three.md to the front, two.md in Source, one.md active.
      await pointerDrag(
        a,
        centreOf(await rectOf(a, tabSelector(await tabIndex(a, "three.md")))).map((v, i) => (i === 0 ? v - 30 : v)) as [number, number],
        centreOf(await rectOf(a, tabSelector(await tabIndex(a, "one.md")))),
      );
      await waitFor("three.md in front", async () => (await tabNames(a))[0] === "three.md");
      await a.browser.$(tabSelector(await tabIndex(a, "two.md"))).click();
      await a.browser.$('[role="radio"][title="Source"]').click();
      await waitFor("the preview to go", async () => (await previewText(a)) === null);
      await a.browser.$(tabSelector(await tabIndex(a, "one.md"))).click();

      const expectedOrder = ["three.md", "one.md", "two.md", "outside.md"];
      expect(await tabNames(a)).toEqual(expectedOrder);
      await waitFor("the session in the settings file", async () => {
        const session = storedSettings(a).session as { activePath?: string; tabs?: { path: string; mode: string }[] } | undefined;
        return session?.activePath === files["one.md"] && session.tabs?.length === 4;
      });
      expect(storedSettings(a).session).toEqual({
        folderPath: project,
        tabs: [
          { path: files["three.md"], mode: "split" },
          { path: files["one.md"], mode: "split" },
          { path: files["two.md"], mode: "source" },
          { path: outside, mode: "split" },
        ],
        activePath: files["one.md"],
      });

      await a.restart();

      await waitFor("the restored tabs", async () => (await tabNames(a)).length === 4);
      expect(await tabs(a)).toEqual([
        { name: "three.md", active: false, dirty: false, title: files["three.md"] },
        { name: "one.md", active: true, dirty: false, title: files["one.md"] },
        { name: "two.md", active: false, dirty: false, title: files["two.md"] },
        { name: "outside.md", active: false, dirty: false, title: outside },
      ]);
      await waitFor("the restored folder", () => a.browser.$('aside [role="tree"][aria-label="project"]').isExisting());
      const explorerEntries = await a.browser.execute(() =>
        [...document.querySelectorAll('aside [role="tree"] [role="treeitem"]')].map((item) => item.textContent?.trim()),
      );
      expect(explorerEntries).toEqual(expect.arrayContaining(["one.md", "two.md", "three.md"]));

      // The active document shows in split mode, with its own text.
      expect(await editorText(a)).toBe(readFileSync(files["one.md"]!, "utf8"));
      await waitFor("the preview of one.md", async () => (await previewText(a))?.includes("Text of one.md."));
      await a.screenshot("editing-session-restored");

      const modes: [string, string][] = [
        ["two.md", "Source"],
        ["three.md", "Split"],
        ["outside.md", "Split"],
      ];
      for (const [name, mode] of modes) {
        await a.browser.$(tabSelector(await tabIndex(a, name))).click();
        await waitFor(`${name} active`, async () => (await tab(a, name)).active);
        const checked = await a.browser.$('[role="radio"][aria-checked="true"]').getAttribute("title");
        expect(checked, name).toBe(mode);
        expect(await previewText(a) !== null, `${name} shows a preview`).toBe(mode === "Split");
        expect(await editorText(a)).toBe(readFileSync(name === "outside.md" ? outside : files[name]!, "utf8"));
      }
    } finally {
      await a.close();
    }
  });
});
