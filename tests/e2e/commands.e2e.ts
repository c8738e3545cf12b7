// The window's key bindings and the command palette in the real program, on real files: saving
// with Ctrl+S and Ctrl+Shift+S, closing with Ctrl+W, running a command and opening a recent file
// from the palette. WebDriver types differently from a keyboard, so the bindings are also pressed
// through X with xdotool, where the editor's own Ctrl combinations must keep working.

import { mkdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { afterEach, beforeAll, describe, expect, test } from "vitest";
import { type App, sleep, useApp, xdotool } from "./harness";
import {
  activeTab,
  caretAtEndOfLiveBlock,
  chooseMode,
  clickButton,
  editorText,
  focusEditorEnd,
  folderFor,
  LIVE_EDITOR,
  liveEditorShows,
  openDialog,
  openFromTopBar,
  put,
  settingsPath,
  storedSettings,
  tabs,
  typeText,
  waitFor,
} from "./page";

const PLACEHOLDER = "Type a command or search recent files…";
const CONTROL = "\uE009";
const SHIFT = "\uE008";

const app = useApp("commands");

// The recent file the palette offers; written before the program starts again with it listed.
let recentFile = "";

beforeAll(async () => {
  const a = app();
  recentFile = put(path.join(folderFor(a, "archive-2019"), "letters.md"), "# Letters\n\nDear reader,\n");
  // Autosave would write the documents behind the keys' backs: with it off, only a key saves.
  const file = settingsPath(a);
  mkdirSync(path.dirname(file), { recursive: true });
  const settings = { ...storedSettings(a), autosaveEnabled: false, recentFiles: [{ path: recentFile, name: "letters.md" }] };
  writeFileSync(file, JSON.stringify({ settings }, null, 2));
  await a.restart();
});

/** Closes every tab, answering "Don't Save" for documents with unsaved changes. */
async function closeEverything(a: App): Promise<void> {
  await a.browser.execute(() => {
    const open = document.querySelector('[role="dialog"] input[role="combobox"]');
    if (open) (open as HTMLElement).dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });
  for (let left = (await tabs(a)).length; left > 0; left = (await tabs(a)).length) {
    await a.browser.keys([CONTROL, "w"]);
    await waitFor("the tab to close or the question", async () => (await tabs(a)).length < left || (await openDialog(a)) !== null);
    if (await openDialog(a)) {
      await clickButton(a, '[role="dialog"]', "Don't Save");
      await waitFor("the tab to close", async () => (await tabs(a)).length < left);
    }
  }
}

/** Opens `file` and types `typed` at the end of its text; resolves once the tab shows it unsaved. */
async function openAndType(a: App, file: string, typed: string): Promise<void> {
  await openFromTopBar(a, file);
  await focusEditorEnd(a);
  await typeText(a, typed);
  await waitFor("the unsaved tab", async () => (await activeTab(a))?.dirty);
}

const paletteShown = (a: App) =>
  a.browser.execute((name: string) => document.querySelector(`[role="dialog"][aria-label="${name}"]`) !== null, PLACEHOLDER);

const paletteRows = (a: App) =>
  a.browser.execute(() =>
    [...document.querySelectorAll('[role="option"]')].map((row) => ({
      label: row.querySelector("span")?.textContent ?? "",
      selected: row.getAttribute("aria-selected") === "true",
    })),
  );

/**
 * A picture of the window once the screen has caught up with the page: the panel fades in, and
 * on a busy machine the blurred backdrop is painted well after the page holds the new rows.
 */
async function settledScreenshot(a: App, name: string): Promise<void> {
  await sleep(2_500);
  await a.screenshot(name);
}

const focusInPaletteField = (a: App) =>
  a.browser.execute(() => document.activeElement?.matches('[role="dialog"] input[role="combobox"]') ?? false);

describe("the key bindings through WebDriver", () => {
  afterEach(async () => closeEverything(app()));

  test("Ctrl+S writes the active document to its file", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "ctrl-s"), "notes.md"), "# Notes\n");
    await openAndType(a, file, "saved by key");
    await a.browser.keys([CONTROL, "s"]);
    await waitFor("the file on disk", async () => readFileSync(file, "utf8") === "# Notes\nsaved by key");
    await waitFor("the clean tab", async () => (await activeTab(a))?.dirty === false);
  });

  test("Ctrl+Shift+S asks for a path and writes the document there", async () => {
    const a = app();
    const folder = folderFor(a, "ctrl-shift-s");
    const file = put(path.join(folder, "first.md"), "# First\n");
    const target = path.join(folder, "second.md");
    await openAndType(a, file, "copy");
    const before = (await a.call<unknown[]>("test.dialog_requests")).length;
    await a.call("test.queue_dialog_answers", { answers: [target] });
    await a.browser.keys([CONTROL, SHIFT, "s"]);
    await waitFor("the new file", async () => existsSync(target) && readFileSync(target, "utf8") === "# First\ncopy");
    expect((await a.call<{ kind: string; title: string }[]>("test.dialog_requests")).slice(before)).toEqual([
      expect.objectContaining({ kind: "save", title: "Save Markdown file" }),
    ]);
    await waitFor("the tab under the new path", async () => (await activeTab(a))?.title === target);
    expect(readFileSync(file, "utf8")).toBe("# First\n");
  });

  test("Ctrl+W on a document with unsaved changes asks first, and Cancel keeps it", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "ctrl-w"), "draft.md"), "# Draft\n");
    await openAndType(a, file, "more");
    await a.browser.keys([CONTROL, "w"]);
    const dialog = await waitFor("the question", () => openDialog(a));
    expect(dialog).toEqual({
      title: "Save changes?",
      message: '"draft.md" has unsaved changes. Do you want to save them before closing?',
      buttons: ["Cancel", "Don't Save", "Save"],
    });
    await clickButton(a, '[role="dialog"]', "Cancel");
    await waitFor("the question to go", async () => (await openDialog(a)) === null);
    expect(await tabs(a)).toEqual([{ name: "draft.md", active: true, dirty: true, title: file }]);
    expect(readFileSync(file, "utf8")).toBe("# Draft\n");
  });
});

describe("the command palette", () => {
  afterEach(async () => closeEverything(app()));

  test("Ctrl+K opens it; typing tgth and Enter moves the theme to the next preference", async () => {
    const a = app();
    await a.call("test.set_system_dark", { dark: true });
    await waitFor("the dark theme of the system", async () =>
      (await a.browser.execute(() => document.documentElement.dataset.theme)) === "dark",
    );
    expect(storedSettings(a).theme ?? "system").toBe("system");
    // Colours change with a transition: the pictures below are taken once it has finished.
    await sleep(600);

    await a.browser.keys([CONTROL, "k"]);
    await waitFor("the palette", () => paletteShown(a));
    await waitFor("the focus in its field", () => focusInPaletteField(a));
    // The files the other tests opened join the recent files after the commands.
    const rows = await paletteRows(a);
    expect(rows.slice(0, 12).map((row) => row.label)).toEqual([
      "Open Folder",
      "Open File",
      "New File",
      "New from Template…",
      "Batch Export",
      "Focus mode",
      "Toggle Sidebar",
      "Zen Mode",
      "Toggle Theme",
      "Settings",
      "About Tindra Markdown",
      "Help & shortcuts",
    ]);
    expect(rows.slice(12).map((row) => row.label)).toContain("letters.md");
    expect(rows[0]!.selected).toBe(true);
    await settledScreenshot(a, "commands-palette-open");

    await typeText(a, "tgth");
    await waitFor("the filtered list", async () => (await paletteRows(a))[0]?.label === "Toggle Theme");
    await settledScreenshot(a, "commands-palette-filtered");
    await a.browser.keys(["\uE007"]);
    await waitFor("the palette to close", async () => !(await paletteShown(a)));
    await waitFor("the light theme", async () =>
      (await a.browser.execute(() => document.documentElement.dataset.theme)) === "light",
    );
    await waitFor("the light preference in the settings file", async () => storedSettings(a).theme === "light");
  });

  test("a recent file found by letters of its folder opens from the palette", async () => {
    const a = app();
    await a.browser.keys([CONTROL, "k"]);
    await waitFor("the focus in the palette's field", () => focusInPaletteField(a));
    // Its name has none of these characters: only its folder's path matches.
    await typeText(a, "2019/");
    const rows = await waitFor("the recent file's row", async () => {
      const found = await paletteRows(a);
      return found.length === 1 ? found : null;
    });
    expect(rows).toEqual([{ label: "letters.md", selected: true }]);
    const hint = await a.browser.execute(() => document.querySelector('[role="option"] span[title]')?.textContent);
    expect(hint).toBe(recentFile);
    await settledScreenshot(a, "commands-palette-recent-file");
    await a.browser.keys(["\uE007"]);
    await waitFor("the recent file's tab", async () => (await activeTab(a))?.title === recentFile);
    expect(await paletteShown(a)).toBe(false);
    expect(await editorText(a)).toBe("# Letters\n\nDear reader,\n");
  });
});

describe("the key bindings through a real keyboard", () => {
  afterEach(async () => closeEverything(app()));

  /** Gives the program's window the X keyboard focus; the source editor keeps the page's focus. */
  function focusWindow(a: App): void {
    xdotool("windowfocus", "--sync", a.window().id);
  }

  const key = (combination: string) => xdotool("key", "--clearmodifiers", combination);

  test("Ctrl+S saves, and the editor's own undo, copy and paste still work", async () => {
    const a = app();
    const original = "# Keyboard\n";
    const file = put(path.join(folderFor(a, "xdotool"), "keys.md"), original);
    await openFromTopBar(a, file);
    await focusEditorEnd(a);
    focusWindow(a);

    xdotool("type", "--delay", "40", "typed");
    await waitFor("the typed text", async () => (await editorText(a)) === `${original}typed`);
    key("ctrl+s");
    await waitFor("the file on disk", async () => readFileSync(file, "utf8") === `${original}typed`);
    await waitFor("the clean tab", async () => (await activeTab(a))?.dirty === false);
    // The key was the program's: no "s" reached the text.
    expect(await editorText(a)).toBe(`${original}typed`);

    key("ctrl+z");
    await waitFor("the typing undone", async () => (await editorText(a)) === original);

    key("ctrl+a");
    key("ctrl+c");
    key("ctrl+End");
    key("ctrl+v");
    await waitFor("the copied text pasted", async () => (await editorText(a)) === `${original}${original}`);
  });

  test("Ctrl+B in the live editor makes the selection bold and leaves the sidebar as it was", async () => {
    const a = app();
    const file = put(path.join(folderFor(a, "live-bold"), "bold.md"), "# Bold\n\nStrong word\n");
    await openFromTopBar(a, file);
    await chooseMode(a, "Live");
    await liveEditorShows(a, "Strong word");
    await caretAtEndOfLiveBlock(a, "p", "Strong word");
    focusWindow(a);
    const sidebarShown = () => a.browser.execute(() => document.querySelector("aside") !== null);
    expect(await sidebarShown()).toBe(true);
    key("shift+ctrl+Left");
    key("ctrl+b");
    await waitFor("the bold word", () =>
      a.browser.execute((selector: string) => document.querySelector(`${selector} strong`)?.textContent === "word", LIVE_EDITOR),
    );
    await sleep(500);
    expect(await sidebarShown()).toBe(true);
  });

  test("Ctrl+K opens the palette from the editor and Ctrl+K in its field closes it", async () => {
    const a = app();
    await a.browser.$("header").$("button*=New File").click();
    await waitFor("the new tab", async () => (await tabs(a)).length === 1);
    await focusEditorEnd(a);
    focusWindow(a);
    key("ctrl+k");
    await waitFor("the palette", () => paletteShown(a));
    await waitFor("the focus in its field", () => focusInPaletteField(a));
    expect((await paletteRows(a)).map((row) => row.label)).toContain("Split: Live");
    key("ctrl+k");
    await waitFor("the palette to close", async () => !(await paletteShown(a)));
  });
});
