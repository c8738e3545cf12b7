// New documents from templates in the real program: a custom template from the templates folder
// named in settings.json, chosen from the welcome screen, and a built-in one chosen through the
// command palette; both come out with their date and time filled in.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { beforeAll, describe, expect, test } from "vitest";
import { type App, sleep, useApp } from "./harness";
import { animationsSettled, activeTab, clickButton, editorText, folderFor, put, settingsPath, storedSettings, waitFor } from "./page";

const CONTROL = "\uE009";
const SHIFT = "\uE008";
const CHOOSER = '[role="dialog"][aria-labelledby]';

const app = useApp("templates");

let templatesFolder = "";

beforeAll(async () => {
  const a = app();
  templatesFolder = folderFor(a, "my-templates");
  put(path.join(templatesFolder, "weekly.md"), "# Week of {{date}}\n\nStarted at {{time}}.\n{{owner}}\n");
  put(path.join(templatesFolder, "team", "standup.txt"), "# Standup {{date}}\n");
  // Not documents: the listing leaves them out.
  put(path.join(templatesFolder, "cover.html"), "<h1>{{date}}</h1>\n");
  put(path.join(templatesFolder, ".draft.md"), "# hidden\n");
  // Autosave stays off so that the new documents are only written when a test saves them.
  const file = settingsPath(a);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, JSON.stringify({ settings: { ...storedSettings(a), templatesFolder, autosaveEnabled: false } }, null, 2));
  await a.restart();
});

/** The chooser's cards of one grid, as names and tooltips. */
const cardsOf = (a: App, grid: string) =>
  a.browser.execute(
    (selector: string) =>
      [...document.querySelectorAll<HTMLElement>(`${selector} > button`)].map((card) => ({
        name: card.querySelector("span + span")?.textContent ?? "",
        tooltip: card.title,
      })),
    `[data-testid="${grid}"]`,
  );

async function clickCard(a: App, name: string): Promise<void> {
  const card = await a.browser.$(CHOOSER).$(`button*=${name}`);
  await card.waitForClickable({ timeout: 10_000 });
  await card.click();
}

const chooserShown = (a: App) =>
  a.browser.execute(() => document.querySelector('[role="dialog"] h2')?.textContent === "New from Template");

/** The page's own date and clock, as the placeholders are filled in its locale. */
const pageClock = (a: App) =>
  a.browser.execute(() => {
    const now = new Date();
    return { date: now.toLocaleDateString(), time: now.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) };
  });

describe("templates", () => {
  test("a custom template from the templates folder makes a document named like the file, placeholders filled", async () => {
    const a = app();
    await clickButton(a, "main", "New from Template\u2026");
    await waitFor("the chooser", () => chooserShown(a), 10_000);
    const custom = await waitFor("the custom templates", async () => {
      const cards = await cardsOf(a, "custom-templates");
      return cards.length > 0 && cards;
    });
    expect([...custom].sort((x, y) => x.name.localeCompare(y.name))).toEqual([
      { name: "standup.txt", tooltip: path.join(templatesFolder, "team", "standup.txt") },
      { name: "weekly.md", tooltip: path.join(templatesFolder, "weekly.md") },
    ]);
    expect((await cardsOf(a, "built-in-templates")).map((card) => card.name)).toEqual([
      "Blank document",
      "Blog post",
      "Meeting notes",
      "Project README",
      "Daily note",
      "Project plan",
    ]);
    await animationsSettled(a);
    await a.screenshot("templates-chooser");

    const before = await pageClock(a);
    await clickCard(a, "weekly.md");
    await waitFor("the new tab", async () => (await activeTab(a))?.name === "weekly.md");
    const after = await pageClock(a);
    expect(await chooserShown(a)).toBe(false);
    expect(await activeTab(a)).toMatchObject({ name: "weekly.md", dirty: true });
    const made = await waitFor("the editor", () => editorText(a), 15_000);
    const filled = (clock: { date: string; time: string }) => `# Week of ${clock.date}\n\nStarted at ${clock.time}.\n{{owner}}\n`;
    expect([filled(before), filled(after)]).toContain(made);

    // An ordinary new document: saving proposes the template's file name.
    const target = path.join(folderFor(a, "saved"), "weekly.md");
    const asked = (await a.call<unknown[]>("test.dialog_requests")).length;
    await a.call("test.queue_dialog_answers", { answers: [target] });
    await a.browser.keys([CONTROL, SHIFT, "s"]);
    await waitFor("the saved file", async () => {
      try {
        return readFileSync(target, "utf8") === made;
      } catch {
        return false;
      }
    });
    expect((await a.call<Record<string, unknown>[]>("test.dialog_requests")).slice(asked)).toEqual([
      expect.objectContaining({ kind: "save", defaultPath: "weekly.md" }),
    ]);
  });

  test("a built-in template chosen through the palette makes an Untitled document with today's date", async () => {
    const a = app();
    await a.browser.keys([CONTROL, "k"]);
    const entry = await a.browser.$('[role="option"]*=New from Template');
    await entry.waitForClickable({ timeout: 10_000 });
    await entry.click();
    await waitFor("the chooser", () => chooserShown(a), 10_000);

    const before = await pageClock(a);
    await clickCard(a, "Daily note");
    await waitFor("the new tab", async () => {
      const tab = await activeTab(a);
      return tab?.name === "Untitled" && tab.dirty;
    });
    const after = await pageClock(a);
    const made = await waitFor("the editor's text", async () => {
      const text = await editorText(a);
      return text?.includes("## Focus") && text;
    }, 15_000);
    const expected = (date: string) =>
      `# ${date}\n\n## Focus\n\n-\n\n## Tasks\n\n- [ ]\n- [ ]\n\n## Notes\n\n-\n\n## Tomorrow\n\n-\n`;
    expect([expected(before.date), expected(after.date)]).toContain(made);
    expect(await chooserShown(a)).toBe(false);
  });
});
