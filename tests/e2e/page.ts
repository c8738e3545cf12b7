// What the end-to-end tests read off the page and do in it, shared by the test files.

import { existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import path from "node:path";
import { type App, sleep } from "./harness";

export const IDENTIFIER = "org.tindra.markdown";

/** The application's settings file in the test's own data folder. */
export const settingsPath = (a: App) => path.join(a.root, "data", IDENTIFIER, "settings.json");

/** One tab of the tab bar as a person sees it. */
export interface TabState {
  name: string;
  active: boolean;
  dirty: boolean;
  /** The tooltip: the document's path, or its name while untitled. */
  title: string;
}

/** The open modal dialog as a person sees it. */
export interface DialogView {
  title: string;
  message: string;
  buttons: string[];
}

export async function clickButton(a: App, scope: string, text: string): Promise<void> {
  const button = await a.browser.$(scope).$(`button=${text}`);
  await button.waitForClickable({ timeout: 5_000 });
  await button.click();
}

/** The source editor's whole text, straight from its CodeMirror state (null while none is shown). */
export async function editorText(a: App): Promise<string | null> {
  return a.browser.execute(() => {
    const content = document.querySelector(".cm-content") as
      | (Element & { cmTile?: { root?: { view?: { state: { doc: { toString(): string } } } } } })
      | null;
    if (!content) return null;
    const view = content.cmTile?.root?.view;
    if (!view) throw new Error("the editor's view is not reachable from its element");
    return view.state.doc.toString();
  });
}

/** Puts the caret at the end of the source editor's text and gives it the keyboard focus. */
export async function focusEditorEnd(a: App): Promise<void> {
  await a.browser.$(".cm-content").click();
  await a.browser.execute(() => {
    const content = document.querySelector(".cm-content") as Element & {
      cmTile?: { root?: { view?: { state: { doc: { length: number } }; dispatch(spec: unknown): void; focus(): void } } };
    };
    const view = content.cmTile!.root!.view!;
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    view.focus();
  });
}

/** A fresh folder for one test inside the app's scratch folder (symlinks resolved, as the host reports paths). */
export function folderFor(a: App, name: string): string {
  const folder = path.join(realpathSync(a.work), name);
  mkdirSync(folder, { recursive: true });
  return folder;
}

export async function openDialog(a: App): Promise<DialogView | null> {
  return a.browser.execute(() => {
    const dialog = document.querySelector('[role="dialog"]');
    if (!dialog) return null;
    return {
      title: dialog.querySelector("h2")?.textContent ?? "",
      message: dialog.querySelector("p")?.textContent ?? "",
      buttons: [...dialog.querySelectorAll("button")].map((b) => b.textContent?.trim() ?? ""),
    };
  });
}

/**
 * The text of the first element `selector` finds, shown or not; null when there is none.
 * WebDriver's own text reading answers "" for an element that is still fading in.
 */
export async function textOf(a: App, selector: string): Promise<string | null> {
  return a.browser.execute((wanted: string) => document.querySelector(wanted)?.textContent ?? null, selector);
}

/**
 * Waits until no transition or animation runs on the page (a dialog fading in, the theme's
 * colours changing): what a screenshot a person looks at must wait for.
 */
export async function animationsSettled(a: App): Promise<void> {
  await waitFor("the page's animations to end", () =>
    a.browser.execute(() =>
      document
        .getAnimations()
        // A spinner or a blinking caret runs for ever; only what comes to an end is waited for.
        .every((animation) => animation.playState !== "running" || animation.effect?.getTiming().iterations === Infinity),
    ),
  );
}

/** The rendered preview's text, or null when no preview is shown. */
export async function previewText(a: App): Promise<string | null> {
  return a.browser.execute(() => document.querySelector("article.markdown-body")?.textContent ?? null);
}

export function storedSettings(a: App): Record<string, unknown> {
  const file = settingsPath(a);
  if (!existsSync(file)) return {};
  return (JSON.parse(readFileSync(file, "utf8")) as { settings?: Record<string, unknown> }).settings ?? {};
}

export async function tabs(a: App): Promise<TabState[]> {
  return a.browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>("[data-tab-index]")].map((tab) => ({
      name: tab.textContent?.trim() ?? "",
      active: tab.getAttribute("aria-selected") === "true",
      dirty: tab.querySelector('[aria-label="Unsaved changes"]') !== null,
      title: tab.title,
    })),
  );
}

/** Writes `content` to `file`, making its folders first; returns `file`. */
export function put(file: string, content: string | Uint8Array): string {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, content);
  return file;
}

/** Polls `probe` until it answers something other than undefined, false or null, and returns that. */
export async function waitFor<T>(what: string, probe: () => Promise<T | undefined | false | null>, timeoutMs = 8_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = await probe();
    if (last !== undefined && last !== false && last !== null) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** The active tab, if any. */
export async function activeTab(a: App): Promise<TabState | undefined> {
  return (await tabs(a)).find((t) => t.active);
}

/** Opens `file` through the top bar's Open File button, the open dialog answered with it. */
export async function openFromTopBar(a: App, file: string, timeoutMs = 8_000): Promise<void> {
  await a.call("test.queue_dialog_answers", { answers: [file] });
  await a.browser.$("header").$("button*=Open File").click();
  await waitFor(`the tab of ${path.basename(file)}`, async () => (await activeTab(a))?.title === file, timeoutMs);
}

/** Chooses a view mode in the document toolbar's switch ("Source", "Split" or "Live"). */
export async function chooseMode(a: App, mode: "Source" | "Split" | "Live"): Promise<void> {
  await a.browser.$(`[role="radio"][title="${mode}"]`).click();
  await waitFor(`the ${mode} mode`, async () =>
    (await a.browser.$(`[role="radio"][title="${mode}"]`).getAttribute("aria-checked")) === "true",
  );
}

/**
 * Types `text` into whatever has the keyboard focus; "\n" presses Enter. One key per call: the
 * driver sends a call's keys all at once, and then drops the second of two equal characters
 * ("addition" arrives as "adition", also in a plain text area), and the live editor loses the
 * spaces after the first ("a b c" arrives as "a bc"). Keys a person types never come that fast.
 */
export async function typeText(a: App, text: string): Promise<void> {
  for (const c of text) await a.browser.keys([c === "\n" ? "\uE007" : c]);
}

/** The live editor's editable area. */
export const LIVE_EDITOR = '[data-testid="live-area"] .ProseMirror';

/** Waits until the live editor is built and shows `text` somewhere. */
export async function liveEditorShows(a: App, text: string): Promise<void> {
  await waitFor(`the live editor showing ${JSON.stringify(text)}`, async () =>
    a.browser.execute(
      (css: string, wanted: string) => document.querySelector(css)?.textContent?.includes(wanted) ?? false,
      LIVE_EDITOR,
      text,
    ),
  );
}

/** Clicks the live editor's block element that holds `text` and puts the caret at its end. */
export async function caretAtEndOfLiveBlock(a: App, selector: string, text: string): Promise<void> {
  const found = await a.browser.execute(
    (css: string, wanted: string) =>
      [...document.querySelectorAll<HTMLElement>(css)].find((element) => element.textContent?.trim() === wanted) ?? null,
    `${LIVE_EDITOR} ${selector}`,
    text,
  );
  if (!found) throw new Error(`the live editor has no ${selector} reading ${JSON.stringify(text)}`);
  // Code blocks build editors of their own while the live editor settles, and one of them can
  // take the focus from a click made meanwhile: click again until the caret is in the block.
  for (let attempt = 0; ; attempt++) {
    await a.browser.$(found as unknown as WebdriverIO.Element).click();
    await a.browser.keys(["End"]);
    const inBlock = await a.browser.execute((element: HTMLElement) => {
      const anchor = document.getSelection()?.anchorNode ?? null;
      return anchor !== null && element.contains(anchor) && !document.activeElement?.closest(".cm-editor");
    }, found as unknown as HTMLElement);
    if (inBlock) return;
    if (attempt >= 5) throw new Error(`the caret does not stay in the ${selector} reading ${JSON.stringify(text)}`);
    await sleep(300);
  }
}
