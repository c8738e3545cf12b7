// Preferences persist in settings.json in the per-user data folder, survive a restart, never
// overwrite a store file that cannot be read, and the theme follows the system while the
// preference says "system".

import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { type App, launchApp, sleep } from "./harness";
import { animationsSettled, folderFor, openFromTopBar, put, tabs } from "./page";

const IDENTIFIER = "org.tindra.markdown";
const SETTINGS_KEYS = [
  "theme",
  "autosaveEnabled",
  "autosaveDelayMs",
  "editorFontSize",
  "previewWidth",
  "spellCheck",
  "focusMode",
  "templatesFolder",
  "sidebarVisible",
  "sidebarWidth",
  "splitRatio",
  "recentFolders",
  "recentFiles",
  "session",
  "wordGoals",
];

const settingsFile = (app: App) => path.join(app.root, "data", IDENTIFIER, "settings.json");

const dataTheme = (app: App) => app.browser.execute(() => document.documentElement.dataset.theme);

async function waitFor<T>(read: () => T | Promise<T>, accept: (value: T) => boolean, what: string): Promise<T> {
  const deadline = Date.now() + 8_000;
  let value = await read();
  while (!accept(value)) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last value ${JSON.stringify(value)}`);
    await sleep(100);
    value = await read();
  }
  return value;
}

async function clickThemeButton(app: App): Promise<void> {
  const button = await app.browser.$('button[aria-label="Toggle Theme"]');
  await button.waitForClickable({ timeout: 10_000 });
  await button.click();
}

describe("settings persistence", () => {
  it("a preference changed in the window is written with exactly the fifteen keys and survives a restart", async () => {
    const app = await launchApp({ name: "settings" });
    try {
      await clickThemeButton(app); // system → light
      const written = await waitFor(
        () => (existsSync(settingsFile(app)) ? readFileSync(settingsFile(app), "utf8") : ""),
        (text) => text.includes('"theme": "light"'),
        "settings.json to hold the light theme",
      );
      const stored = JSON.parse(written);
      expect(Object.keys(stored)).toEqual(["settings"]);
      expect(Object.keys(stored.settings)).toEqual(SETTINGS_KEYS);
      expect(written).toContain('\n  "settings": {\n    "theme": "light"');
      expect(await dataTheme(app)).toBe("light");

      await app.restart();
      await waitFor(() => dataTheme(app), (theme) => theme === "light", "the restored light theme");
      await clickThemeButton(app); // light → dark
      await waitFor(
        () => JSON.parse(readFileSync(settingsFile(app), "utf8")).settings.theme,
        (theme) => theme === "dark",
        "the dark theme in the file",
      );
      expect(await dataTheme(app)).toBe("dark");
      await animationsSettled(app);
      await app.screenshot("settings-dark-after-restart");
    } finally {
      await app.close();
    }
  });

  it("a store file that is not valid JSON is left byte for byte unchanged", async () => {
    const app = await launchApp({ name: "settings-broken" });
    try {
      const broken = '{ "settings": { "theme": "dark", '; // cut off mid-write by some other program
      mkdirSync(path.dirname(settingsFile(app)), { recursive: true });
      writeFileSync(settingsFile(app), broken);
      await app.restart();
      await clickThemeButton(app);
      await sleep(1_000);
      await app.restart();
      expect(readFileSync(settingsFile(app), "utf8")).toBe(broken);
    } finally {
      await app.close();
    }
  });

  it('with the preference "system", the theme follows the system between light and dark', async () => {
    const app = await launchApp({ name: "settings-system" });
    try {
      await app.call("test.set_system_dark", { dark: false });
      await waitFor(() => dataTheme(app), (theme) => theme === "light", "light");
      await app.call("test.set_system_dark", { dark: true });
      await waitFor(() => dataTheme(app), (theme) => theme === "dark", "dark after the system switched");
      await app.call("test.set_system_dark", { dark: false });
      await waitFor(() => dataTheme(app), (theme) => theme === "light", "light again");

      await clickThemeButton(app); // system → light: the system no longer counts
      await app.call("test.set_system_dark", { dark: true });
      await sleep(500);
      expect(await dataTheme(app)).toBe("light");
    } finally {
      await app.close();
    }
  });

  it("settings of unexpected types fall back to their defaults, so opening and saving a file still work", async () => {
    const app = await launchApp({ name: "settings-odd-types" });
    try {
      mkdirSync(path.dirname(settingsFile(app)), { recursive: true });
      writeFileSync(
        settingsFile(app),
        JSON.stringify(
          { settings: { theme: "dark", recentFiles: null, recentFolders: "none", sidebarWidth: 5000, session: null, wordGoals: [] } },
          null,
          2,
        ),
      );
      await app.restart();
      await waitFor(() => dataTheme(app), (theme) => theme === "dark", "the stored dark theme");
      await app.browser.execute(() => {
        const w = window as unknown as { __rejections: string[] };
        w.__rejections = [];
        window.addEventListener("unhandledrejection", (event) => w.__rejections.push(String(event.reason)));
      });

      const folder = folderFor(app, "odd-types");
      const opened = put(path.join(folder, "opened.md"), "# Opened\n");
      await openFromTopBar(app, opened);
      const saved = path.join(folder, "saved.md");
      await app.browser.$("header").$("button*=New File").click();
      await waitFor(() => tabs(app), (open) => open.some((t) => t.active && t.name === "Untitled"), "the Untitled tab");
      await app.call("test.queue_dialog_answers", { answers: [saved] });
      await app.browser.$('button[aria-label^="Save"]').click();
      await waitFor(() => existsSync(saved), (exists) => exists, "the saved file");
      await waitFor(() => tabs(app), (open) => open.some((t) => t.name === "saved.md" && !t.dirty), "the saved tab");
      await sleep(300);

      expect(await app.browser.execute(() => (window as unknown as { __rejections: string[] }).__rejections)).toEqual([]);
      expect(readFileSync(saved, "utf8")).toBe("# Untitled\n\nStart writing your Markdown here…\n");
      const stored = JSON.parse(readFileSync(settingsFile(app), "utf8")).settings;
      expect(stored.recentFiles.map((item: { name: string }) => item.name)).toEqual(["saved.md", "opened.md"]);
      expect([stored.recentFolders, stored.sidebarWidth, stored.wordGoals]).toEqual([[], 480, {}]);
      // The sidebar is shown at its widest allowed width, not at the stored one.
      expect(await app.browser.execute(() => document.querySelector("aside")?.getBoundingClientRect().width)).toBe(480);
    } finally {
      await app.close();
    }
  });
});
