// The settings dialog's changes reach the editor and the store file and survive a restart; F1
// opens the help dialog, which remembers its topic; with no tab open the welcome screen fills
// the main column and opens a recent file.

import path from "node:path";
import { describe, expect, it } from "vitest";
import { type App, launchApp, xdotool } from "./harness";
import { activeTab, animationsSettled, editorText, folderFor, openFromTopBar, put, storedSettings, tabs, textOf, waitFor } from "./page";

const DIALOG = '[role="dialog"]';

const dialogTitle = (a: App) => a.browser.execute(() => document.querySelector('[role="dialog"] h2')?.textContent ?? null);

const rootVariable = (a: App, name: string) =>
  a.browser.execute((property: string) => document.documentElement.style.getPropertyValue(property), name);

const editorFontSize = (a: App) =>
  a.browser.execute(() => {
    const content = document.querySelector(".cm-content");
    return content ? getComputedStyle(content).fontSize : null;
  });

async function openSettings(a: App): Promise<void> {
  const button = await a.browser.$('header button[aria-label="Settings"]');
  await button.waitForClickable({ timeout: 10_000 });
  await button.click();
  await waitFor("the settings dialog", async () => (await dialogTitle(a)) === "Settings");
}

async function segmentChecked(a: App, group: string, label: string): Promise<boolean> {
  const segment = await a.browser.$(`${DIALOG} [role="radiogroup"][aria-label="${group}"] [role="radio"][title="${label}"]`);
  return (await segment.getAttribute("aria-checked")) === "true";
}

describe("the settings dialog", () => {
  it("changes the editor font size and the theme at once, and both survive a restart", async () => {
    const app = await launchApp({ name: "dialogs-settings" });
    try {
      const file = put(path.join(folderFor(app, "settings"), "notes.md"), "# Notes\n\nSome words.\n");
      await openFromTopBar(app, file);
      await waitFor("the source editor", async () => (await editorFontSize(app)) === "15px");

      await openSettings(app);
      await app.browser.$(`${DIALOG} [role="radio"][title="Dark"]`).click();
      await waitFor("the dark theme", async () =>
        (await app.browser.execute(() => document.documentElement.dataset.theme)) === "dark",
      );
      // The slider moves by its keys, one step per press, as a person moves it.
      await app.browser.$(`${DIALOG} input[type="range"]`).click();
      await waitFor("the slider focused", async () =>
        app.browser.execute(() => (document.activeElement as HTMLInputElement | null)?.type === "range"),
      );
      await app.browser.keys(["Home"]);
      for (let step = 0; step < 9; step += 1) await app.browser.keys(["ArrowRight"]);
      await waitFor("the font size 20 in the store file", async () => storedSettings(app).editorFontSize === 20);
      expect(storedSettings(app).theme).toBe("dark");
      expect(await textOf(app, DIALOG)).toContain("20px");
      expect(await rootVariable(app, "--editor-font-size")).toBe("20px");
      await waitFor("the editor at 20px", async () => (await editorFontSize(app)) === "20px");
      await animationsSettled(app);
      await app.screenshot("dialogs-settings");

      await app.restart();
      await waitFor("the restored dark theme", async () =>
        (await app.browser.execute(() => document.documentElement.dataset.theme)) === "dark",
      );
      await waitFor("the restored font size", async () => (await rootVariable(app, "--editor-font-size")) === "20px");
      await waitFor("the restored editor at 20px", async () => (await editorFontSize(app)) === "20px", 15_000);
      await openSettings(app);
      expect(await segmentChecked(app, "Theme", "Dark")).toBe(true);
      expect(await app.browser.$(`${DIALOG} input[type="range"]`).getValue()).toBe("20");
    } finally {
      await app.close();
    }
  });
});

describe("the help dialog", () => {
  it("opens with F1 from the keyboard and shows the topic last viewed when opened again", async () => {
    const app = await launchApp({ name: "dialogs-help" });
    try {
      const window = app.window();
      xdotool("windowfocus", "--sync", window.id);
      xdotool("key", "--clearmodifiers", "F1");
      await waitFor("the help dialog", async () => (await dialogTitle(app)) === "Help & product guide");
      await app.browser.$(`${DIALOG} nav`).$("button*=Keyboard shortcuts").click();
      await waitFor("the shortcut list", async () => (await textOf(app, DIALOG))?.includes("Move faster with the keyboard"));
      await animationsSettled(app);
      await app.screenshot("dialogs-help-shortcuts");

      xdotool("key", "--clearmodifiers", "Escape");
      await waitFor("the help dialog closed", async () => (await dialogTitle(app)) === null);
      xdotool("key", "--clearmodifiers", "F1");
      await waitFor("the help dialog again", async () => (await dialogTitle(app)) === "Help & product guide");
      // The topic is marked as soon as the dialog exists, while it still fades in.
      await waitFor("the topic last viewed", async () => (await textOf(app, `${DIALOG} nav [aria-current="page"]`)) === "Keyboard shortcuts");

      await app.browser.$(`${DIALOG} nav`).$("button*=Quick start").click();
      await waitFor("the quick start", async () => (await textOf(app, DIALOG))?.includes("From first draft to final document."));
      await animationsSettled(app);
      await app.screenshot("dialogs-help-start");
    } finally {
      await app.close();
    }
  });
});

describe("the welcome screen", () => {
  it("fills the main column while no tab is open and opens a recent file", async () => {
    const app = await launchApp({ name: "dialogs-welcome" });
    try {
      const folder = folderFor(app, "welcome");
      const first = put(path.join(folder, "first.md"), "# First\n");
      const second = put(path.join(folder, "second.md"), "# Second\n\nFrom the recent list.\n");
      await openFromTopBar(app, second);
      await openFromTopBar(app, first);
      for (const expected of [1, 0]) {
        await app.browser.keys(["Control", "w"]);
        await waitFor(`${expected} tabs`, async () => (await tabs(app)).length === expected);
      }

      const welcome = await app.browser.$("main h1");
      await welcome.waitForDisplayed({ timeout: 8_000 });
      expect(await welcome.getText()).toBe("Tindra Markdown");
      const recent = await app.browser.execute(() =>
        [...document.querySelectorAll<HTMLButtonElement>('main [role="group"][aria-label="Recent"] button')].map((b) => [
          b.textContent,
          b.title,
        ]),
      );
      expect(recent).toEqual([
        ["first.md", first],
        ["second.md", second],
      ]);
      await app.screenshot("dialogs-welcome");

      await app.browser.$(`main button[title="${second}"]`).click();
      await waitFor("the recent file's tab", async () => (await activeTab(app))?.title === second);
      expect(await editorText(app)).toBe("# Second\n\nFrom the recent list.\n");
      // The welcome screen has made way for the document (whose preview has a heading of its own).
      expect(await app.browser.$('main [aria-label="Product capabilities"]').isExisting()).toBe(false);
    } finally {
      await app.close();
    }
  });
});
