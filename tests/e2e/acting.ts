// What the end-to-end tests do in the window as a person would, and how they wait for it:
// shared by the test files.

import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { type App, sleep } from "./harness";
import { type TabState, tabs } from "./page";

export function put(file: string, content: string | Uint8Array): string {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, content);
  return file;
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined | false | null>, timeoutMs = 8_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = await probe();
    if (last !== undefined && last !== false && last !== null) return last;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export async function activeTab(a: App): Promise<TabState | undefined> {
  return (await tabs(a)).find((t) => t.active);
}

/** Opens `file` through the top bar's Open File button, the open dialog answered with it. */
export async function openFromTopBar(a: App, file: string): Promise<void> {
  await a.call("test.queue_dialog_answers", { answers: [file] });
  await a.browser.$("header").$("button*=Open File").click();
  await waitFor(`the tab of ${path.basename(file)}`, async () => (await activeTab(a))?.title === file);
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
  await a.browser.$(found as unknown as WebdriverIO.Element).click();
  await a.browser.keys(["End"]);
}
