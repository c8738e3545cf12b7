// Searching a folder as a person does: the Search tab of the sidebar finds a word in every
// document of the open folder, a click on a match opens its file with the caret on the match's
// line, and Replace All changes an open document in its editor (unsaved) and every other file on
// disk, byte for byte, with its line endings kept.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, useApp } from "./harness";
import { activeTab, focusEditorEnd, folderFor, openFromTopBar, put, settingsPath, storedSettings, tabs, typeText, waitFor } from "./page";

const SEARCH_FIELD = 'aside input[aria-label="Search in folder…"]';
const REPLACE_FIELD = 'aside input[aria-label="Replace with…"]';

async function openFolder(a: App, folder: string): Promise<void> {
  await a.call("test.queue_dialog_answers", { answers: [folder] });
  await a.browser.$("header").$("button*=Open Folder").click();
  await waitFor("the tree of the folder", () => a.browser.$(`aside [role="tree"][aria-label="${path.basename(folder)}"]`).isExisting());
}

async function showSearch(a: App): Promise<void> {
  await a.browser.$('aside [role="tablist"]').$("button*=Search").click();
  await a.browser.$(SEARCH_FIELD).waitForExist({ timeout: 5_000 });
}

/** The results as shown: each group's full path (its tooltip), pill and match rows. */
async function results(a: App): Promise<{ path: string; pill: string; rows: string[] }[]> {
  return a.browser.execute(() =>
    [...document.querySelectorAll("aside section")].map((group) => {
      const header = group.firstElementChild as HTMLElement;
      return {
        path: header.title,
        pill: header.lastElementChild?.textContent ?? "",
        rows: [...group.querySelectorAll("button")].map((row) => row.textContent ?? ""),
      };
    }),
  );
}

/** The text at the right end of the options row (the count), or null. */
async function countText(a: App): Promise<string | null> {
  return a.browser.execute(() => {
    const input = document.querySelector('aside input[aria-label="Search in folder…"]');
    const row = input?.closest("div")?.parentElement?.querySelector("div:has(> button[aria-pressed]) > span");
    return row?.textContent ?? null;
  });
}

/** The 1-based line of the source editor's caret, and whether the editor has the focus. */
async function caret(a: App): Promise<{ line: number; focused: boolean } | null> {
  return a.browser.execute(() => {
    const content = document.querySelector(".cm-content") as
      | (Element & { cmTile?: { root?: { view?: { hasFocus: boolean; state: { selection: { main: { head: number } }; doc: { lineAt(pos: number): { number: number } } } } } } })
      | null;
    const view = content?.cmTile?.root?.view;
    if (!view) return null;
    return { line: view.state.doc.lineAt(view.state.selection.main.head).number, focused: view.hasFocus };
  });
}

async function search(a: App, query: string, expectedCount: string): Promise<void> {
  await a.browser.$(SEARCH_FIELD).setValue(query);
  await waitFor(`the count "${expectedCount}"`, async () => (await countText(a)) === expectedCount, 15_000);
}

describe("folder search", () => {
  const app = useApp("search");

  test("finds a word across the folder's tree; a click on a nested match puts the caret on its line", async () => {
    const a = app();
    const root = folderFor(a, "garden");
    const plan = put(path.join(root, "notes", "deep", "plan.md"), "# Plan\n\nSoil first.\n\n    Plant the tulip bulbs in autumn.\nWater them.\n");
    put(path.join(root, "almanac.md"), "# Almanac\nTulip season starts in April.\nNothing else.\n");
    put(path.join(root, "notes", "weeds.md"), "# Weeds\nPull them early.\n");
    put(path.join(root, "notes", "tulips.txt"), "tulip, TULIP and Tulip.\n");
    await openFolder(a, root);
    await showSearch(a);

    await search(a, "tulip", "5 matches in 3 files");
    expect(await results(a)).toEqual([
      { path: plan, pill: "1", rows: ["5Plant the tulip bulbs in autumn."] },
      { path: path.join(root, "notes", "tulips.txt"), pill: "3", rows: ["1tulip, TULIP and Tulip.", "1tulip, TULIP and Tulip.", "1tulip, TULIP and Tulip."] },
      { path: path.join(root, "almanac.md"), pill: "1", rows: ["2Tulip season starts in April."] },
    ]);
    const marks = await a.browser.execute(() => [...document.querySelectorAll("aside section mark")].map((m) => m.textContent));
    expect(marks).toEqual(["tulip", "tulip", "TULIP", "Tulip", "Tulip"]);
    await a.screenshot("search-results");

    await a.browser.$("aside section").$("button*=Plant the").click();
    await waitFor("the plan's tab", async () => (await activeTab(a))?.title === plan);
    expect(await waitFor("the caret on line 5", async () => {
      const at = await caret(a);
      return at?.line === 5 && at.focused ? at : null;
    })).toEqual({ line: 5, focused: true });

    // The case switch narrows the same search; an invalid expression finds nothing.
    await a.browser.$('aside button[aria-label="Match case"]').click();
    await waitFor("the case-sensitive count", async () => (await countText(a)) === "2 matches in 2 files", 15_000);
    await a.browser.$('aside button[aria-label="Regular expression"]').click();
    await search(a, "tulip(", "No matches found.");
  });

  test("Replace All changes an open, edited document in its editor and closed files on disk", async () => {
    const a = app();
    // The edited document must stay unsaved, so autosave must not write it meanwhile.
    if (storedSettings(a).autosaveEnabled !== false) {
      const file = settingsPath(a);
      mkdirSync(path.dirname(file), { recursive: true });
      writeFileSync(file, JSON.stringify({ settings: { ...storedSettings(a), autosaveEnabled: false } }, null, 2));
      await a.restart();
    }
    const root = folderFor(a, "shop");
    const openOnDisk = "# Prices\n\nApples cost 3 coins.\n";
    const open = put(path.join(root, "prices.md"), openOnDisk);
    const crlf = put(path.join(root, "orders", "monday.md"), "Order:\r\n- 2 coins\r\n- coins, coins\r\n");
    const plain = put(path.join(root, "orders", "tuesday.txt"), "No coins today.\nBye\n");
    const untouched = put(path.join(root, "readme.md"), "Nothing to see.\n");

    await openFolder(a, root);
    await openFromTopBar(a, open);
    await focusEditorEnd(a);
    await typeText(a, "Pears cost 5 coins.");
    await waitFor("the dirty dot", async () => (await tabs(a)).find((t) => t.name === "prices.md")?.dirty);

    await showSearch(a);
    // The search reads the disk, so the typed line is not listed yet.
    await search(a, "coins", "5 matches in 3 files");
    await a.browser.$(REPLACE_FIELD).setValue("$1 gold");
    await a.browser.$("aside").$("button*=Replace All").click();
    await waitFor("the question", () => a.browser.$("aside").$("span=Replace 5 matches?").isExisting());
    await a.browser.$("aside").$("button=Replace").click();

    await waitFor("the notice", () => a.browser.$("aside").$("p=Replaced in 3 files. Open files were updated — save to persist.").isExisting(), 15_000);
    expect(readFileSync(crlf, "utf8")).toBe("Order:\r\n- 2 $1 gold\r\n- $1 gold, $1 gold\r\n");
    expect(readFileSync(plain, "utf8")).toBe("No $1 gold today.\nBye\n");
    expect(readFileSync(untouched, "utf8")).toBe("Nothing to see.\n");
    expect(readFileSync(open, "utf8")).toBe(openOnDisk);
    const editor = await a.browser.execute(() => {
      const content = document.querySelector(".cm-content") as Element & { cmTile?: { root?: { view?: { state: { doc: { toString(): string } } } } } };
      return content.cmTile?.root?.view?.state.doc.toString() ?? null;
    });
    expect(editor).toBe("# Prices\n\nApples cost 3 $1 gold.\nPears cost 5 $1 gold.");
    expect((await tabs(a)).find((t) => t.name === "prices.md")?.dirty).toBe(true);
    // The search runs again: only the open document's unsaved line is still on disk.
    await waitFor("the repeated search", async () => (await countText(a)) === "1 match in 1 file", 15_000);
  });
});
