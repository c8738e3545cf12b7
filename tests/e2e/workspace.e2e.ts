// Working on a folder of real files, as a person does: opening it from the top bar and browsing
// its tree; other programs changing open documents (a clean one follows the disk, a dirty one
// asks, the program's own saves stay silent); the live editor writing Markdown back and saving
// pasted images beside the document; the outline moving the editor and the preview; the
// formatting toolbar with undo; and pictures of the live editor and the explorer in both themes.

import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, renameSync, writeFileSync } from "node:fs";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { describe, expect, test } from "vitest";
import { type App, repoRoot, sleep, useApp } from "./harness";
import { activeTab, caretAtEndOfLiveBlock, chooseMode, clickButton, type DialogView, editorText, focusEditorEnd, folderFor, LIVE_EDITOR, liveEditorShows, openDialog, openFromTopBar, previewText, put, settingsPath, storedSettings, tabs, type TabState, typeText, waitFor } from "./page";

const FIXTURES = path.join(repoRoot, "tests", "e2e", "fixtures", "workspace");

// =============================================================================================
// Files



// PNG writing, so that every picture the tests paste or show has known bytes and a known size.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** An 8-bit RGB PNG of the given size whose pixels `colour` paints. */
function png(width: number, height: number, colour: (x: number, y: number) => [number, number, number]): Buffer {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    raw[row] = 0; // no filter
    for (let x = 0; x < width; x++) raw.set(colour(x, y), row + 1 + x * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", new Uint8Array()),
  ]);
}

/** A dusk sky over a ridge: something a person recognises in a screenshot. */
function ridgePicture(width = 480, height = 180): Buffer {
  return png(width, height, (x, y) => {
    const ridge = height * 0.62 + Math.sin(x / 37) * 18 + Math.sin(x / 11) * 6;
    if (y > ridge) return [38, 52, 71];
    const sun = Math.hypot(x - width * 0.72, y - height * 0.42) < 26;
    if (sun) return [255, 196, 92];
    const t = y / ridge;
    return [Math.round(70 + 170 * t), Math.round(90 + 60 * t), Math.round(170 - 40 * t)];
  });
}

// =============================================================================================
// Waiting

// =============================================================================================
// Reading the window

type DialogRequest = Record<string, unknown>;

// =============================================================================================
// Acting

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

/** Turns autosave off in the stored settings and restarts, so that only Save writes. */
async function withoutAutosave(a: App): Promise<void> {
  if (storedSettings(a).autosaveEnabled === false) return;
  const file = settingsPath(a);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, JSON.stringify({ settings: { ...storedSettings(a), autosaveEnabled: false } }, null, 2));
  await a.restart();
  expect(storedSettings(a).autosaveEnabled).toBe(false);
}

/** Shows the sidebar tab with the given label ("Explorer", "Outline"). */
async function showSidebarTab(a: App, label: string): Promise<void> {
  const tab = a.browser.$('aside [role="tablist"]').$(`button*=${label}`);
  await tab.click();
  await waitFor(`the ${label} tab`, async () => (await tab.getAttribute("aria-selected")) === "true");
}

// =============================================================================================

interface Row {
  name: string;
  depth: number;
  /** "open" or "closed" for a folder, "file" for a document. */
  kind: "open" | "closed" | "file";
  selected: boolean;
}

/** The explorer's rows as shown, top to bottom. */
async function explorerRows(a: App): Promise<Row[]> {
  return a.browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>('aside [role="tree"] [role="treeitem"]')].map((item) => {
      const button = item.querySelector<HTMLElement>(":scope > button")!;
      const expanded = item.getAttribute("aria-expanded");
      return {
        name: button.textContent?.trim() ?? "",
        depth: Number(button.style.getPropertyValue("--depth")),
        kind: expanded === null ? ("file" as const) : expanded === "true" ? ("open" as const) : ("closed" as const),
        selected: item.getAttribute("aria-selected") === "true",
      };
    }),
  );
}

async function clickRow(a: App, name: string): Promise<void> {
  const found = await a.browser.execute(
    (wanted: string) =>
      [...document.querySelectorAll<HTMLElement>('aside [role="tree"] [role="treeitem"] > button')].find(
        (button) => button.textContent?.trim() === wanted,
      ) ?? null,
    name,
  );
  if (!found) throw new Error(`no row named ${name}; rows: ${(await explorerRows(a)).map((r) => r.name).join(", ")}`);
  const row = await a.browser.$(found as unknown as WebdriverIO.Element);
  await row.waitForClickable({ timeout: 5_000 });
  await row.click();
}

/**
 * A project as a person's folder looks: documents of every accepted kind at several depths,
 * beside files and folders the explorer leaves out.
 */
function writeProject(root: string): Record<string, string> {
  const documents = {
    readme: put(path.join(root, "README.md"), "# Project\n\nStart here.\n"),
    alpha: put(path.join(root, "alpha.md"), "# Alpha\n"),
    beta: put(path.join(root, "Beta.markdown"), "# Beta\n"),
    todo: put(path.join(root, "todo.txt"), "buy rope\n"),
    ideas: put(path.join(root, "notes", "ideas.md"), "# Ideas\n\n- a lighter tent\n"),
    draft: put(path.join(root, "notes", "drafts", "first draft.md"), "# First draft\n\nIt was a quiet morning.\n"),
    mdx: put(path.join(root, "notes", "drafts", "Component.mdx"), "# MDX\n"),
    zeta: put(path.join(root, "Zeta", "z.md"), "# Z\n"),
  };
  // Left out: tool and build folders, dot entries, files of other kinds, and folders that hold
  // no document at any depth.
  put(path.join(root, "node_modules", "pkg", "readme.md"), "# dependency\n");
  put(path.join(root, ".git", "notes.md"), "# git\n");
  put(path.join(root, "build", "out.md"), "# generated\n");
  put(path.join(root, "dist", "index.md"), "# generated\n");
  put(path.join(root, ".hidden", "secret.md"), "# hidden\n");
  put(path.join(root, ".dotfile.md"), "# dot\n");
  put(path.join(root, "pictures", "photo.png"), ridgePicture(8, 8));
  put(path.join(root, "notes", "drafts", "scratch.log"), "not a document\n");
  put(path.join(root, "data.json"), "{}\n");
  mkdirSync(path.join(root, "empty", "deeper"), { recursive: true });
  return documents;
}

describe("the folder explorer", () => {
  const app = useApp("workspace-explorer");

  test("Open Folder shows the folder's documents as a tree; a nested document opens from it in a tab", async () => {
    const a = app();
    const root = folderFor(a, "project");
    const files = writeProject(root);
    expect(await a.browser.$("aside").$("p*=No folder open").isExisting()).toBe(true);
    const before = (await a.call<DialogRequest[]>("test.dialog_requests")).length;

    await a.call("test.queue_dialog_answers", { answers: [root] });
    await a.browser.$("header").$("button*=Open Folder").click();
    await waitFor("the tree of the folder", () => a.browser.$('aside [role="tree"][aria-label="project"]').isExisting());

    expect((await a.call<DialogRequest[]>("test.dialog_requests")).slice(before)).toEqual([
      expect.objectContaining({ kind: "open", title: "Select a folder", directory: true }),
    ]);
    expect(await a.browser.execute(() => document.querySelector('aside nav[aria-label="Explorer"] h2')?.textContent)).toBe("project");
    // Folders first, then files, each by name without regard to case; every folder collapsed.
    expect(await explorerRows(a)).toEqual([
      { name: "notes", depth: 0, kind: "closed", selected: false },
      { name: "Zeta", depth: 0, kind: "closed", selected: false },
      { name: "alpha.md", depth: 0, kind: "file", selected: false },
      { name: "Beta.markdown", depth: 0, kind: "file", selected: false },
      { name: "README.md", depth: 0, kind: "file", selected: false },
      { name: "todo.txt", depth: 0, kind: "file", selected: false },
    ]);
    // Opening a folder opens no document.
    expect(await tabs(a)).toEqual([]);

    await clickRow(a, "notes");
    await waitFor("notes expanded", async () => (await explorerRows(a)).some((r) => r.name === "ideas.md"));
    await clickRow(a, "drafts");
    await waitFor("drafts expanded", async () => (await explorerRows(a)).some((r) => r.name === "first draft.md"));
    expect(await explorerRows(a)).toEqual([
      { name: "notes", depth: 0, kind: "open", selected: false },
      { name: "drafts", depth: 1, kind: "open", selected: false },
      { name: "Component.mdx", depth: 2, kind: "file", selected: false },
      { name: "first draft.md", depth: 2, kind: "file", selected: false },
      { name: "ideas.md", depth: 1, kind: "file", selected: false },
      { name: "Zeta", depth: 0, kind: "closed", selected: false },
      { name: "alpha.md", depth: 0, kind: "file", selected: false },
      { name: "Beta.markdown", depth: 0, kind: "file", selected: false },
      { name: "README.md", depth: 0, kind: "file", selected: false },
      { name: "todo.txt", depth: 0, kind: "file", selected: false },
    ]);
    // The indentation follows the depth.
    const insets = await a.browser.execute(() =>
      ["notes", "drafts", "first draft.md"].map((name) => {
        const button = [...document.querySelectorAll<HTMLElement>('aside [role="treeitem"] > button')].find(
          (b) => b.textContent?.trim() === name,
        )!;
        return Number.parseFloat(getComputedStyle(button).paddingLeft);
      }),
    );
    expect(insets[1]! - insets[0]!).toBeGreaterThan(8);
    expect(insets[2]! - insets[1]!).toBeCloseTo(insets[1]! - insets[0]!, 1);

    await clickRow(a, "first draft.md");
    await waitFor("the tab of the nested document", async () => (await activeTab(a))?.title === files.draft);
    expect(await tabs(a)).toEqual([{ name: "first draft.md", active: true, dirty: false, title: files.draft }]);
    expect(await editorText(a)).toBe(readFileSync(files.draft!, "utf8"));
    await waitFor("the preview", async () => (await previewText(a))?.includes("It was a quiet morning."));
    await waitFor("the row of the active document", async () =>
      (await explorerRows(a)).find((r) => r.name === "first draft.md")?.selected,
    );
    expect((await explorerRows(a)).filter((r) => r.selected).map((r) => r.name)).toEqual(["first draft.md"]);

    // A second document from the tree; the first one's tab stays and loses the highlight.
    await clickRow(a, "todo.txt");
    await waitFor("the tab of todo.txt", async () => (await activeTab(a))?.title === files.todo);
    expect((await tabs(a)).map((t) => t.name)).toEqual(["first draft.md", "todo.txt"]);
    expect((await explorerRows(a)).filter((r) => r.selected).map((r) => r.name)).toEqual(["todo.txt"]);

    // Collapsing a folder hides everything below it.
    await clickRow(a, "notes");
    await waitFor("notes collapsed", async () => !(await explorerRows(a)).some((r) => r.name === "ideas.md"));
    expect((await explorerRows(a)).map((r) => r.name)).toEqual(["notes", "Zeta", "alpha.md", "Beta.markdown", "README.md", "todo.txt"]);
  });

  test("pictures of the explorer with a nested tree, in light and in dark", async () => {
    const a = app();
    const root = folderFor(a, "expedition");
    const files = writeProject(root);
    await a.call("test.queue_dialog_answers", { answers: [root] });
    await a.browser.$("header").$("button*=Open Folder").click();
    await waitFor("the tree of the folder", () => a.browser.$('aside [role="tree"][aria-label="expedition"]').isExisting());
    for (const folder of ["notes", "drafts", "Zeta"]) {
      await clickRow(a, folder);
      await waitFor(`${folder} expanded`, async () => (await explorerRows(a)).find((r) => r.name === folder)?.kind === "open");
    }
    await clickRow(a, "first draft.md");
    await waitFor("the nested document active", async () => (await activeTab(a))?.title === files.draft);
    expect((await explorerRows(a)).map((r) => `${"  ".repeat(r.depth)}${r.name}`)).toEqual([
      "notes",
      "  drafts",
      "    Component.mdx",
      "    first draft.md",
      "  ideas.md",
      "Zeta",
      "  z.md",
      "alpha.md",
      "Beta.markdown",
      "README.md",
      "todo.txt",
    ]);
    for (const theme of ["light", "dark"] as const) {
      await setThemePreference(a, theme);
      await a.screenshot(`workspace-explorer-${theme}`);
    }
  });
});

// =============================================================================================

/** How another program may write a file: in place, or through a temporary file renamed over it. */
const OTHER_WRITERS = [
  { writer: "writes the file in place", write: (file: string, text: string) => writeFileSync(file, text) },
  {
    writer: "renames a new file over it",
    write: (file: string, text: string) => {
      const temporary = path.join(path.dirname(file), `.${path.basename(file)}.swp`);
      writeFileSync(temporary, text);
      renameSync(temporary, file);
    },
  },
];

/**
 * Waits until the window's source editor shows `expected` and answers how long that took after
 * `since`, reading as often as the driver allows.
 */
async function latencyUntilShown(a: App, expected: string, since: number, timeoutMs = 3_000): Promise<number> {
  for (;;) {
    const shown = await editorText(a);
    const now = Date.now();
    if (shown === expected) return now - since;
    if (now - since > timeoutMs) throw new Error(`the editor still shows ${JSON.stringify(shown)} ${now - since} ms after the write`);
    await sleep(10);
  }
}

/** Gives the window time to start watching the folder of a document it has just opened. */
const settleWatch = () => sleep(700);

/** Long enough for a change event of the watch (400 ms quiet time) to have arrived and been handled. */
const EVENT_ROUND_TRIP_MS = 1_500;

describe("changes made by other programs, with autosave on", () => {
  const app = useApp("workspace-external");
  const latencies: Record<string, number[]> = {};

  test.each(OTHER_WRITERS)("a clean document follows the disk when another program $writer", async ({ writer, write }) => {
    const a = app();
    const file = put(path.join(folderFor(a, `clean-${writer.split(" ")[0]}`), "log.md"), "# Log\n\nFirst entry.\n");
    await openFromTopBar(a, file);
    await settleWatch();

    for (const round of [1, 2, 3]) {
      const text = `# Log\n\nFirst entry.\n\nEntry ${round} written elsewhere.\n`;
      const written = Date.now();
      write(file, text);
      const latency = await latencyUntilShown(a, text, written);
      (latencies[writer] ??= []).push(latency);
      await waitFor("the preview to follow", async () => (await previewText(a))?.includes(`Entry ${round} written elsewhere.`));
      // The document took the disk's text as its saved text: nothing to save.
      expect(await activeTab(a)).toEqual({ name: "log.md", active: true, dirty: false, title: file });
      expect(await openDialog(a)).toBeNull();
      await sleep(300);
    }
    // The watch reports after 400 ms of quiet; the time is reported, not judged.
    console.log(`reload after another program ${writer}: ${latencies[writer]!.join(" ms, ")} ms`);
  });

  test("the program's own autosaves raise no question and change nothing, also while typing goes on", async () => {
    const a = app();
    const original = "# Notes\n\nWritten by hand.\n";
    const file = put(path.join(folderFor(a, "own-autosave"), "notes.md"), original);
    await openFromTopBar(a, file);
    await settleWatch();
    await focusEditorEnd(a);

    await typeText(a, "First addition.");
    const first = `${original}First addition.`;
    await waitFor("the autosave", async () => readFileSync(file, "utf8") === first);
    // Typing on at once: the save's own change event arrives while the document is dirty again.
    await typeText(a, " Second.");
    const second = `${first} Second.`;
    expect((await activeTab(a))?.dirty).toBe(true);
    await sleep(EVENT_ROUND_TRIP_MS);
    expect(await openDialog(a)).toBeNull();
    expect(await editorText(a)).toBe(second);

    await waitFor("the second autosave", async () => readFileSync(file, "utf8") === second);
    await waitFor("the tab to be clean", async () => !(await activeTab(a))?.dirty);
    await sleep(EVENT_ROUND_TRIP_MS);
    expect(await openDialog(a)).toBeNull();
    expect(await editorText(a)).toBe(second);
    expect(await activeTab(a)).toEqual({ name: "notes.md", active: true, dirty: false, title: file });
  });
});

describe("changes made by other programs to a document with unsaved edits", () => {
  // Autosave would write the typed text while the question is open; with it off, the document
  // stays dirty until Save.
  const app = useApp("workspace-conflict");

  const CONFLICT_DIALOG = (name: string): DialogView => ({
    title: "File changed on disk",
    message: `"${name}" was modified outside the app while you have unsaved changes. Reload the version on disk (your unsaved changes will be lost) or keep editing yours?`,
    buttons: ["Keep my changes", "Reload from disk"],
  });

  /** Opens a fresh document, types into it, and lets another program rewrite its file. */
  async function conflictOn(a: App, folder: string) {
    await withoutAutosave(a);
    const original = "# Plan\n\nLeave at dawn.\n";
    const file = put(path.join(folderFor(a, folder), "plan.md"), original);
    await openFromTopBar(a, file);
    await settleWatch();
    await focusEditorEnd(a);
    await typeText(a, "Mine: bring the stove.");
    const mine = `${original}Mine: bring the stove.`;
    await waitFor("the dirty dot", async () => (await activeTab(a))?.dirty);
    const theirs = "# Plan\n\nLeave at noon, says the other program.\n";
    writeFileSync(file, theirs);
    const dialog = await waitFor("the conflict question", () => openDialog(a), 3_000);
    expect(dialog).toEqual(CONFLICT_DIALOG("plan.md"));
    return { file, mine, theirs };
  }

  test('"Keep my changes" keeps the edits; the next Save overwrites the other program\'s text; a further change asks again', async () => {
    const a = app();
    const { file, mine, theirs } = await conflictOn(a, "keep");
    await a.screenshot("workspace-conflict-question");

    await clickButton(a, '[role="dialog"]', "Keep my changes");
    await waitFor("the question to close", async () => (await openDialog(a)) === null);
    expect(await editorText(a)).toBe(mine);
    expect((await activeTab(a))?.dirty).toBe(true);
    expect(readFileSync(file, "utf8")).toBe(theirs);

    // Another change while the edits are still unsaved asks again.
    const later = "# Plan\n\nLeave tomorrow.\n";
    writeFileSync(file, later);
    expect(await waitFor("the question again", () => openDialog(a), 3_000)).toEqual(CONFLICT_DIALOG("plan.md"));
    await clickButton(a, '[role="dialog"]', "Keep my changes");
    await waitFor("the question to close", async () => (await openDialog(a)) === null);

    await a.browser.$('button[aria-label^="Save"]').click();
    await waitFor("the save", async () => readFileSync(file, "utf8") === mine);
    await waitFor("the tab to be clean", async () => !(await activeTab(a))?.dirty);
    // The save's own change event asks nothing.
    await sleep(EVENT_ROUND_TRIP_MS);
    expect(await openDialog(a)).toBeNull();
    expect(await editorText(a)).toBe(mine);
  });

  test('"Reload from disk" drops the edits and shows the other program\'s text', async () => {
    const a = app();
    const { file, theirs } = await conflictOn(a, "reload");

    await clickButton(a, '[role="dialog"]', "Reload from disk");
    await waitFor("the question to close", async () => (await openDialog(a)) === null);
    expect(await editorText(a)).toBe(theirs);
    expect(await activeTab(a)).toEqual({ name: "plan.md", active: true, dirty: false, title: file });
    await waitFor("the preview to follow", async () => (await previewText(a))?.includes("says the other program"));
    expect(readFileSync(file, "utf8")).toBe(theirs);
  });

  test("another program writing exactly the saved text asks nothing, although the document has edits", async () => {
    const a = app();
    await withoutAutosave(a);
    const original = "# Same\n\nUnchanged on disk.\n";
    const file = put(path.join(folderFor(a, "same"), "same.md"), original);
    await openFromTopBar(a, file);
    await settleWatch();
    await focusEditorEnd(a);
    await typeText(a, "edit");
    writeFileSync(file, original);
    await sleep(EVENT_ROUND_TRIP_MS);
    expect(await openDialog(a)).toBeNull();
    expect(await editorText(a)).toBe(`${original}edit`);
    expect((await activeTab(a))?.dirty).toBe(true);
  });

  test("Save writes the document and its own change event raises nothing", async () => {
    const a = app();
    await withoutAutosave(a);
    const original = "# Saved by hand\n";
    const file = put(path.join(folderFor(a, "save"), "manual.md"), original);
    await openFromTopBar(a, file);
    await settleWatch();
    await focusEditorEnd(a);
    await typeText(a, "\nA line.");
    const typed = `${original}\nA line.`;
    await a.browser.$('button[aria-label^="Save"]').click();
    await waitFor("the save", async () => readFileSync(file, "utf8") === typed);
    await sleep(EVENT_ROUND_TRIP_MS);
    expect(await openDialog(a)).toBeNull();
    expect(await activeTab(a)).toEqual({ name: "manual.md", active: true, dirty: false, title: file });
    expect(await editorText(a)).toBe(typed);
  });
});

// =============================================================================================

/** Local time from a pasted image's name "image-YYYYMMDD-HHMMSS.png". */
function timeOfImageName(name: string): Date {
  const m = /^image-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.png$/.exec(name);
  if (!m) throw new Error(`${name} is not named image-YYYYMMDD-HHMMSS.png`);
  const [, y, mo, d, h, mi, s] = m.map(Number) as number[];
  return new Date(y!, mo! - 1, d!, h!, mi!, s!);
}

describe("the live editor", () => {
  const app = useApp("workspace-live");

  // First, while its tab is the only one, so that the pictures show a tidy tab bar.
  test("pictures of a rich document in Live, in light and in dark", async () => {
    const a = app();
    const folder = folderFor(a, "journal");
    copyFileSync(path.join(FIXTURES, "journal.md"), path.join(folder, "journal.md"));
    put(path.join(folder, "ridge.png"), ridgePicture());
    const file = path.join(folder, "journal.md");
    await openFromTopBar(a, file);
    await chooseMode(a, "Live");
    await liveEditorShows(a, "Expedition Journal");

    const parts = () =>
      a.browser.execute((css: string) => {
        const editor = document.querySelector(css)!;
        const img = editor.querySelector<HTMLImageElement>("img");
        return {
          headings: [...editor.querySelectorAll("h1, h2")].map((h) => h.textContent?.trim()),
          bold: editor.querySelector("strong")?.textContent,
          tableRows: editor.querySelectorAll("table tr").length,
          tasks: [...editor.querySelectorAll(".label-wrapper .label")]
            .map((label) => label.getAttribute("class") ?? "")
            .filter((name) => /\b(?:checked|unchecked)\b/.test(name)).length,
          code: editor.querySelector(".milkdown-code-block")?.textContent?.includes("def pace") ?? false,
          math: editor.querySelector(".katex") !== null,
          picture: img !== null && img.complete && img.naturalWidth === 480,
        };
      }, LIVE_EDITOR);
    await waitFor("the picture and the code block", async () => {
      const p = await parts();
      return p.picture && p.code;
    });
    expect(await parts()).toEqual({
      headings: ["Expedition Journal", "Camp checklist", "Readings", "Route", "Code", "Sketch"],
      bold: "mapped the saddle",
      tableRows: 4,
      tasks: 3,
      code: true,
      math: true,
      picture: true,
    });

    const scrollLive = (fraction: number) =>
      a.browser.execute((f: number) => {
        const scroller = document.querySelector<HTMLElement>('[data-testid="live-area"] > *')!;
        const area = [scroller, ...scroller.querySelectorAll<HTMLElement>("*")].find(
          (e) => e.scrollHeight > e.clientHeight + 4 && getComputedStyle(e).overflowY !== "visible",
        );
        area?.scrollTo({ top: f * (area.scrollHeight - area.clientHeight), behavior: "instant" });
      }, fraction);
    for (const theme of ["light", "dark"] as const) {
      await setThemePreference(a, theme);
      await scrollLive(0);
      await sleep(300);
      await a.screenshot(`workspace-live-${theme}-top`);
      await scrollLive(1);
      await sleep(300);
      await a.screenshot(`workspace-live-${theme}-end`);
    }
    // Looking is not editing.
    await chooseMode(a, "Split");
    expect(await editorText(a)).toBe(readFileSync(file, "utf8"));
    expect((await activeTab(a))?.dirty).toBe(false);
  });

  describe("switching to Live and back without editing leaves the text and the file exactly as they were", () => {
    /** Shows `text` in Live long enough for the editor to report anything it would, then goes back. */
    async function visitLive(a: App, folder: string, text: string) {
      const file = put(path.join(folderFor(a, folder), "kit.md"), text);
      await openFromTopBar(a, file);
      await chooseMode(a, "Live");
      await waitFor("the live editor", () => a.browser.$(LIVE_EDITOR).isExisting());
      // The editor reports changes after a pause of 200 ms; autosave writes 1.5 s after that.
      await sleep(2_500);
      const dirtyInLive = (await activeTab(a))?.dirty;
      await chooseMode(a, "Split");
      return { file, dirtyInLive };
    }

    const untouched = [
      { form: "a setext heading and underscore emphasis", text: "Route\n=====\n\nGo _north_ first.\n" },
      { form: "a star-bullet list followed by a paragraph", text: "# Kit\n\n* rope\n* stove\n\nThat is all.\n" },
      { form: "a hard break, an escaped star and a closing table", text: "Line one  \nline two \\* not a list\n\n| a | b |\n|---|---|\n| 1 | 2 |\n" },
    ];

    test.each(untouched)("$form", async ({ form, text }) => {
      const a = app();
      const { file, dirtyInLive } = await visitLive(a, `untouched-${untouched.findIndex((c) => c.form === form)}`, text);
      expect(dirtyInLive).toBe(false);
      expect(await editorText(a)).toBe(text);
      expect((await activeTab(a))?.dirty).toBe(false);
      expect(readFileSync(file, "utf8")).toBe(text);
    });

    // When the document ends with a list, the editor appends an empty paragraph after it (so
    // that there is somewhere to type below the list) the first time anything is dispatched.
    // That tidying is not an edit: the document must come back as it was.
    const endingWithAList = [
      { form: "a closing star-bullet list", text: "# Kit\n\n* rope\n* stove\n" },
      { form: "a closing numbered list with parentheses", text: "# Route\n\n1) north\n2) east\n" },
    ];

    test.each(endingWithAList)("$form", async ({ form, text }) => {
      const a = app();
      const { file, dirtyInLive } = await visitLive(a, `rewritten-${endingWithAList.findIndex((c) => c.form === form)}`, text);
      expect(dirtyInLive).toBe(false);
      expect(await editorText(a)).toBe(text);
      expect(readFileSync(file, "utf8")).toBe(text);
    });
  });

  test("text typed in Live reaches the document as Markdown and survives switching modes", async () => {
    const a = app();
    const original = "# Trip\n\nPack the bag.\n\n- map\n- compass\n";
    const file = put(path.join(folderFor(a, "typed"), "trip.md"), original);
    await openFromTopBar(a, file);

    await chooseMode(a, "Live");
    await liveEditorShows(a, "Pack the bag.");
    // The formatting toolbar belongs to the source editor and is gone in Live.
    expect(await a.browser.$('[role="toolbar"][aria-label="Formatting"]').isExisting()).toBe(false);
    await caretAtEndOfLiveBlock(a, "p", "Pack the bag.");
    await typeText(a, " Then sleep.");
    await waitFor("the dirty dot", async () => (await activeTab(a))?.dirty);

    await chooseMode(a, "Source");
    const afterFirst = "# Trip\n\nPack the bag. Then sleep.\n\n- map\n- compass\n";
    await waitFor("the typed text in the source", async () => (await editorText(a)) === afterFirst).catch(async () => {
      throw new Error(`the source shows ${JSON.stringify(await editorText(a))}`);
    });

    // Back in Live the typed text is there, and a new list item joins the list.
    await chooseMode(a, "Live");
    await liveEditorShows(a, "Then sleep.");
    await caretAtEndOfLiveBlock(a, "li p", "compass");
    await typeText(a, "\ntorch");
    await liveEditorShows(a, "torch");
    await sleep(400);

    await chooseMode(a, "Split");
    const afterSecond = "# Trip\n\nPack the bag. Then sleep.\n\n- map\n- compass\n- torch\n";
    await waitFor("both edits in the source", async () => (await editorText(a)) === afterSecond).catch(async () => {
      throw new Error(`the source shows ${JSON.stringify(await editorText(a))}`);
    });
    // A document's page is built in the background after a mode switch.
    const items = () =>
      a.browser.execute(() => [...document.querySelectorAll("article.markdown-body ul li")].map((li) => li.textContent?.trim()));
    await waitFor("the list in the preview", async () => (await items()).length > 0);
    expect(await items()).toEqual(["map", "compass", "torch"]);
    // Autosave writes what the live editor produced.
    await waitFor("the autosave", async () => readFileSync(file, "utf8") === afterSecond);
  });

  test("an image pasted in Live is saved into assets/ beside the document and still shows after a restart", async () => {
    const a = app();
    const folder = folderFor(a, "pasted");
    const file = put(path.join(folder, "field notes.md"), "# Field notes\n\nThe view from the pass:\n");
    const picture = ridgePicture(240, 90);
    await openFromTopBar(a, file);
    await chooseMode(a, "Live");
    await liveEditorShows(a, "The view from the pass:");
    await caretAtEndOfLiveBlock(a, "p", "The view from the pass:");

    // The driver cannot put a picture on the system clipboard, so the page gets the paste event
    // a clipboard holding a PNG file produces: WebKit accepts a DataTransfer built in the page
    // as the event's clipboardData, and the editor reads the file from it like a real paste.
    const before = new Date();
    const dispatched = await a.browser.execute(
      (css: string, base64: string) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], "clipboard.png", { type: "image/png" }));
        const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
        document.querySelector(css)!.dispatchEvent(event);
        return { files: event.clipboardData?.files.length ?? 0, taken: event.defaultPrevented };
      },
      LIVE_EDITOR,
      picture.toString("base64"),
    );
    expect(dispatched).toEqual({ files: 1, taken: true });

    const assets = path.join(folder, "assets");
    const saved = await waitFor("the image in assets/", async () => existsSync(assets) && readdirSync(assets).length > 0 && readdirSync(assets));
    const after = new Date();
    expect(saved).toHaveLength(1);
    const name = saved[0]!;
    const stamped = timeOfImageName(name).getTime();
    expect(stamped).toBeGreaterThanOrEqual(Math.floor(before.getTime() / 1000) * 1000);
    expect(stamped).toBeLessThanOrEqual(after.getTime());
    await waitFor("the whole file", async () => readFileSync(path.join(assets, name)).length === picture.length);
    expect(readFileSync(path.join(assets, name)).equals(picture)).toBe(true);

    // The live editor shows the picture from the saved file.
    await waitFor("the picture in the live editor", () =>
      a.browser.execute((css: string) => {
        const img = document.querySelector<HTMLImageElement>(`${css} img`);
        return img !== null && img.complete && img.naturalWidth === 240 && img.naturalHeight === 90;
      }, LIVE_EDITOR),
    );
    await sleep(400);

    // The Markdown refers to the file relative to the document.
    await chooseMode(a, "Split");
    const markdown = await waitFor("the reference in the source", async () => {
      const text = await editorText(a);
      return text?.includes(`(assets/${name})`) && text;
    });
    expect(markdown).toMatch(new RegExp(`^# Field notes\\n\\nThe view from the pass:\\n\\n!\\[[^\\]]*\\]\\(assets/${name.replaceAll(".", "\\.")}\\)\\n$`));
    await a.browser.$('button[aria-label^="Save"]').click().catch(() => undefined); // autosave may have been first
    await waitFor("the saved document", async () => readFileSync(file, "utf8") === markdown);
    await waitFor("the tab to be clean", async () => !(await activeTab(a))?.dirty);
    await waitFor("the session to hold the split mode", async () => {
      const session = storedSettings(a).session as { tabs?: { path: string; mode: string }[] } | undefined;
      return session?.tabs?.some((t) => t.path === file && t.mode === "split");
    });

    await a.restart();

    await waitFor("the restored document", async () => (await activeTab(a))?.title === file, 15_000);
    const shown = await waitFor("the picture in the preview", () =>
      a.browser.execute(() => {
        const img = document.querySelector<HTMLImageElement>("article.markdown-body img");
        if (!img || !img.complete || img.naturalWidth === 0) return null;
        return { width: img.naturalWidth, height: img.naturalHeight, scheme: img.src.split(":")[0] };
      }),
    );
    expect(shown).toEqual({ width: 240, height: 90, scheme: "tindra-file" });
    await chooseMode(a, "Live");
    await waitFor("the picture in the live editor after the restart", () =>
      a.browser.execute((css: string) => {
        const img = document.querySelector<HTMLImageElement>(`${css} img`);
        return img !== null && img.complete && img.naturalWidth === 240;
      }, LIVE_EDITOR),
    );
    await chooseMode(a, "Split");
    expect(await editorText(a)).toBe(markdown);
  });

});

// =============================================================================================

interface SourcePlace {
  /** 1-based line of the caret. */
  caretLine: number;
  /** Whether the keyboard focus is in the source editor. */
  focused: boolean;
  /** Top of `line` relative to the top of the editor's scroll area, in px. */
  lineOffset: number;
  lineVisible: boolean;
  scrollTop: number;
}

/** Where the source editor's caret is and where `line` sits in its scroll area. */
async function sourcePlace(a: App, line: number): Promise<SourcePlace> {
  return a.browser.execute((wanted: number) => {
    const content = document.querySelector(".cm-content") as Element & {
      cmTile?: {
        root?: {
          view?: {
            state: { selection: { main: { head: number } }; doc: { lineAt(pos: number): { number: number }; line(n: number): { from: number } } };
            coordsAtPos(pos: number): { top: number; bottom: number } | null;
            scrollDOM: HTMLElement;
            hasFocus: boolean;
          };
        };
      };
    };
    const view = content.cmTile!.root!.view!;
    const box = view.scrollDOM.getBoundingClientRect();
    const coords = view.coordsAtPos(view.state.doc.line(wanted).from);
    return {
      caretLine: view.state.doc.lineAt(view.state.selection.main.head).number,
      focused: view.hasFocus,
      lineOffset: coords ? coords.top - box.top : Number.NaN,
      lineVisible: coords !== null && coords.bottom > box.top && coords.top < box.bottom,
      scrollTop: view.scrollDOM.scrollTop,
    };
  }, line);
}

/** Where `selector` sits inside the preview's scroll container, relative to its top. */
async function previewPlace(a: App, selector: string) {
  return a.browser.execute((css: string) => {
    const scroller = document.querySelector("article.markdown-body")?.parentElement;
    const target = document.querySelector(css);
    if (!scroller || !target) return null;
    const box = scroller.getBoundingClientRect();
    const r = target.getBoundingClientRect();
    return { offset: r.top - box.top, scrollTop: scroller.scrollTop, height: scroller.clientHeight };
  }, selector);
}

type PreviewPlace = NonNullable<Awaited<ReturnType<typeof previewPlace>>>;

/**
 * Waits until the preview has kept its scroll position for half a second with `selector` where
 * `wanted` says, and answers that place. A smooth scroll may pause on its way, so a single still
 * moment does not mean it has arrived.
 */
async function previewComesToRest(a: App, selector: string, wanted: (place: PreviewPlace) => boolean): Promise<PreviewPlace> {
  let last: PreviewPlace | null = null;
  let since = Date.now();
  try {
    return await waitFor(`${selector} to come to rest in the preview`, async () => {
      const place = await previewPlace(a, selector);
      if (!place) return false;
      if (place.scrollTop !== last?.scrollTop) since = Date.now();
      last = place;
      return wanted(place) && Date.now() - since >= 500 && place;
    });
  } catch (error) {
    throw new Error(`${(error as Error).message}; last place ${JSON.stringify(last)}`);
  }
}

describe("the outline", () => {
  const app = useApp("workspace-outline");

  // Short lines that never wrap, so both panes know their full height before anything scrolls.
  const filler = (label: string, n: number) => Array.from({ length: n }, (_, i) => `${label} ${i + 1}.`).join("\n\n");
  const guide = [
    "# Field guide",
    filler("Intro line", 15),
    "## Birds",
    filler("Bird line", 15),
    "### Owls *at night*",
    filler("Owl line", 15),
    "## Trees",
    filler("Tree line", 15),
    "## Birds",
    filler("Late bird line", 40),
    "",
  ].join("\n\n");
  const lineOf = (heading: string, occurrence = 0) =>
    guide.split("\n").reduce<number[]>((found, text, i) => (text === heading ? [...found, i + 1] : found), [])[occurrence]!;

  test("the Outline tab lists the headings by level, with their text as written", async () => {
    const a = app();
    await openFromTopBar(a, put(path.join(folderFor(a, "listing"), "guide.md"), guide));
    await showSidebarTab(a, "Outline");
    const entries = await a.browser.execute(() =>
      [...document.querySelectorAll<HTMLButtonElement>('aside nav[aria-label="Outline"] li > button')].map((b) => ({
        badge: b.firstElementChild?.textContent,
        text: b.title,
        level: b.style.getPropertyValue("--level"),
      })),
    );
    expect(entries).toEqual([
      { badge: "H1", text: "Field guide", level: "0" },
      { badge: "H2", text: "Birds", level: "1" },
      { badge: "H3", text: "Owls *at night*", level: "2" },
      { badge: "H2", text: "Trees", level: "1" },
      { badge: "H2", text: "Birds", level: "1" },
    ]);
  });

  describe("clicking an entry in the split view puts the caret on the heading's line and scrolls the preview to the heading", () => {
    // In this order, so every jump goes somewhere else: down, down, up, to the end, to the top.
    const jumps = [
      { heading: "Owls *at night*", entry: 2, line: lineOf("### Owls *at night*"), id: "user-content-owls-at-night" },
      { heading: "Trees", entry: 3, line: lineOf("## Trees"), id: "user-content-trees" },
      { heading: "Birds", entry: 1, line: lineOf("## Birds"), id: "user-content-birds" },
      { heading: "the second Birds", entry: 4, line: lineOf("## Birds", 1), id: "user-content-birds-1" },
      { heading: "Field guide", entry: 0, line: 1, id: "user-content-field-guide" },
    ];
    let opened = false;

    test.each(jumps)("$heading", async ({ entry, line, id }) => {
      const a = app();
      if (!opened) {
        await openFromTopBar(a, put(path.join(folderFor(a, "jumps"), "guide.md"), guide));
        await showSidebarTab(a, "Outline");
        opened = true;
      }
      const before = await waitFor(`#${id} in the preview`, () => previewPlace(a, `#${id}`));
      const buttons = await a.browser.$$('aside nav[aria-label="Outline"] li > button');
      await buttons[entry]!.click();

      // Both panes move at once; where each comes to rest is checked by the test
      // below. Here: the caret is on the heading's line, the editor has the keyboard, and the
      // preview has moved towards this heading (not another one) and stopped.
      const rest = await previewComesToRest(a, `#${id}`, (p) => p.scrollTop !== before.scrollTop);
      const place = await sourcePlace(a, line);
      expect(place.caretLine).toBe(line);
      expect(place.focused).toBe(true);
      expect(Math.abs(rest.offset)).toBeLessThan(Math.abs(before.offset));
      console.log(`outline jump to line ${line}: preview heading ${Math.round(rest.offset)} px below its top (was ${Math.round(before.offset)}), source line ${Math.round(place.lineOffset)} px`);
    });

    // Each jump scrolls both panes; the split view's scroll sync must not carry one pane's
    // move over to the other, or only the pane that moved last would end at the heading.
    test("after every jump the heading is at the top of the preview and its line in view in the source", async () => {
      const a = app();
      await openFromTopBar(a, put(path.join(folderFor(a, "jumps-both"), "guide.md"), guide));
      await showSidebarTab(a, "Outline");
      // The page follows the text a moment later, off the interface's thread.
      await waitFor("the preview", async () => (await previewText(a))?.includes("Late bird line 40."));
      const misses: string[] = [];
      for (const { heading, entry, line, id } of jumps) {
        const buttons = await a.browser.$$('aside nav[aria-label="Outline"] li > button');
        await buttons[entry]!.click();
        const rest = await previewComesToRest(a, `#${id}`, () => true);
        const place = await sourcePlace(a, line);
        // The first heading cannot go higher than the preview's own padding above it.
        const atTop = Math.abs(rest.offset) < 4 || (rest.scrollTop === 0 && line === 1);
        if (!atTop || !place.lineVisible) misses.push(`${heading}: preview ${Math.round(rest.offset)} px, source ${Math.round(place.lineOffset)} px`);
      }
      expect(misses).toEqual([]);
    });
  });

  test("in the source view a click moves only the source editor, bringing the heading's line to the top", async () => {
    const a = app();
    await openFromTopBar(a, put(path.join(folderFor(a, "source-only"), "guide.md"), guide));
    await chooseMode(a, "Source");
    await showSidebarTab(a, "Outline");
    const line = lineOf("## Trees");
    expect((await sourcePlace(a, line)).lineVisible).toBe(false);

    const buttons = await a.browser.$$('aside nav[aria-label="Outline"] li > button');
    await buttons[3]!.click();

    const place = await waitFor("the heading's line at the top", async () => {
      const p = await sourcePlace(a, line);
      return p.caretLine === line && Math.abs(p.lineOffset) < 8 && p;
    });
    expect(place.focused).toBe(true);
    expect(await previewText(a)).toBeNull();
    await a.screenshot("workspace-outline-source");
  });
});

// =============================================================================================

describe("the formatting toolbar", () => {
  const app = useApp("workspace-format");
  const original = "# Notes\n\nThe quick fox jumps.\n";
  const word = "quick";

  /** Selects `word` in the source editor with a double click on it, as a person would. */
  async function doubleClickWord(a: App): Promise<void> {
    const point = await a.browser.execute((wanted: string) => {
      const content = document.querySelector(".cm-content") as Element & {
        cmTile?: { root?: { view?: { state: { doc: { toString(): string } }; coordsAtPos(pos: number): { left: number; right: number; top: number; bottom: number } | null } } };
      };
      const view = content.cmTile!.root!.view!;
      const from = view.state.doc.toString().indexOf(wanted);
      const start = view.coordsAtPos(from)!;
      const end = view.coordsAtPos(from + wanted.length)!;
      return { x: Math.round((start.left + end.left) / 2), y: Math.round((start.top + start.bottom) / 2) };
    }, word);
    // The driver counts clicks at one spot as one series however far apart they are, so a
    // double click where the test before double-clicked would arrive as a third and fourth
    // click and select the whole line. A single click elsewhere first starts a new series.
    await a.browser
      .action("pointer")
      .move({ x: point.x, y: point.y - 50, origin: "viewport" })
      .down()
      .up()
      .pause(600)
      .move({ x: point.x, y: point.y, origin: "viewport" })
      .down()
      .up()
      .pause(40)
      .down()
      .up()
      .perform();
  }

  async function selectedText(a: App): Promise<string> {
    return a.browser.execute(() => {
      const content = document.querySelector(".cm-content") as Element & {
        cmTile?: { root?: { view?: { state: { selection: { main: { from: number; to: number } }; sliceDoc(from: number, to: number): string } } } };
      };
      const { state } = content.cmTile!.root!.view!;
      return state.sliceDoc(state.selection.main.from, state.selection.main.to);
    });
  }

  const cases = [
    { button: "Bold", expected: "# Notes\n\nThe **quick** fox jumps.\n", selected: "quick" },
    { button: "Italic", expected: "# Notes\n\nThe *quick* fox jumps.\n", selected: "quick" },
    { button: "Strikethrough", expected: "# Notes\n\nThe ~~quick~~ fox jumps.\n", selected: "quick" },
    { button: "Inline code", expected: "# Notes\n\nThe `quick` fox jumps.\n", selected: "quick" },
    { button: "Link", expected: "# Notes\n\nThe [quick](https://) fox jumps.\n", selected: "quick" },
    { button: "Heading", expected: "# Notes\n\n## The quick fox jumps.\n", selected: "quick" },
    { button: "Quote", expected: "# Notes\n\n> The quick fox jumps.\n", selected: "quick" },
  ];

  test.each(cases)("$button on a selected word changes the text, and one Ctrl+Z restores it", async ({ button, expected, selected }) => {
    const a = app();
    const file = put(path.join(folderFor(a, button.replaceAll(" ", "-")), "notes.md"), original);
    await openFromTopBar(a, file);
    await doubleClickWord(a);
    await waitFor("the word selected", async () => (await selectedText(a)) === word);

    await a.browser.$(`[role="toolbar"][aria-label="Formatting"] button[aria-label="${button}"]`).click();

    await waitFor(`the ${button} edit`, async () => (await editorText(a)) === expected).catch(async () => {
      throw new Error(`the source shows ${JSON.stringify(await editorText(a))}`);
    });
    expect(await selectedText(a)).toBe(selected);
    // The keyboard focus went back to the editor, so the undo key reaches it.
    expect(await a.browser.execute(() => document.activeElement?.classList.contains("cm-content"))).toBe(true);
    await waitFor("the preview to follow", async () => (await previewText(a))?.includes("quick"));
    if (button === "Bold") await a.screenshot("workspace-format-bold");

    await a.browser.keys(["Control", "z"]);
    await waitFor("the undone edit", async () => (await editorText(a)) === original).catch(async () => {
      throw new Error(`after one undo the source shows ${JSON.stringify(await editorText(a))}`);
    });
    expect(await selectedText(a)).toBe(word);
    await waitFor("the tab to be clean again", async () => !(await activeTab(a))?.dirty);
  });
});
