import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore, type Session } from "../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { text } from "../text/catalogue";
import { createDocumentActions, type DocumentActions } from "./documentActions";
import { startOpenedFiles } from "./openedFiles";
import { isMarkdownPath } from "./paths";
import { resetSessionForTests, startSession } from "./session";

const docs = () => useDocumentStore.getState();
const tabs = () => docs().documents.map((record) => record.path);
const reads = () => host.calls.filter((call) => call.command === "read_file").map((call) => call.args.path);

// Host answers arrive as microtasks; one macrotask turn lets every started request finish.
const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const files: Record<string, string> = {
  "/w/restored.md": "R",
  "/w/a.md": "A",
  "/w/b.MARKDOWN": "B",
  "/w/c.md": "C",
};
const session: Session = { folderPath: null, tabs: [{ path: "/w/restored.md", mode: "split" }], activePath: "/w/restored.md" };

let host: FakeHost;
let handed: string[];
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
let actions: DocumentActions;
let stops: (() => void)[];

/** The system hands `paths` to the running program, as a later start does. */
function handOver(...paths: string[]): void {
  handed.push(...paths);
  host.emit("open-files", {});
}

/** Starts the window's services as the application root does, then loads the settings. */
async function start(): Promise<void> {
  stops.push(startSession(), startOpenedFiles(actions.openFileByPath, notifyError));
  await useSettingsStore.getState().hydrate();
  await flush();
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  resetSessionForTests();
  host = installFakeHost();
  handed = [];
  host.respond("store.load", () => 1);
  host.respond("store.get", () => ({ session }));
  host.respond("read_file", ({ path }) => {
    if (!(String(path) in files)) throw new Error("No such file");
    return files[String(path)];
  });
  host.respond("app.opened_files", () => handed.splice(0));
  notifyError = vi.fn<(message: string) => void>();
  actions = createDocumentActions(notifyError);
  stops = [];
});

afterEach(() => {
  for (const stop of stops) stop();
  removeFakeHost();
  resetDocumentsForTests();
  resetSettingsForTests();
  resetSessionForTests();
});

describe("the Markdown file pattern", () => {
  it.each([
    ["/w/a.md", true],
    ["/w/b.TXT", true],
    ["/w/c.Markdown", true],
    ["/w/d.mdx", true],
    ["/w/photo.png", false],
    ["/w/md", false],
    ["/w/notes.md.bak", false],
    ["/w/folder.md/x", false],
  ])("%s matches: %s", (path, expected) => {
    expect(isMarkdownPath(path)).toBe(expected);
  });
});

describe("files this start was given", () => {
  it("open after the restored session, in order, with the last one active", async () => {
    handed.push("/w/a.md", "/w/b.MARKDOWN");
    await start();
    expect(tabs()).toEqual(["/w/restored.md", "/w/a.md", "/w/b.MARKDOWN"]);
    expect(docs().getActive()?.path).toBe("/w/b.MARKDOWN");
    expect(useSettingsStore.getState().recentFiles.map((entry) => entry.path)).toEqual(["/w/b.MARKDOWN", "/w/a.md"]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("are not taken before the settings have loaded and the session is back", async () => {
    handed.push("/w/a.md");
    stops.push(startSession(), startOpenedFiles(actions.openFileByPath, notifyError));
    await flush();
    expect(host.commands()).not.toContain("app.opened_files");
    expect(tabs()).toEqual([]);
  });

  it("leave other files unopened and unread, with one toast for them", async () => {
    handed.push("/w/photo.png", "/w/a.md", "/w/notes.pdf");
    await start();
    expect(tabs()).toEqual(["/w/restored.md", "/w/a.md"]);
    expect(reads()).not.toContain("/w/photo.png");
    expect(notifyError.mock.calls).toEqual([[text.errors.readFile]]);
  });
});

describe("files of a later start", () => {
  it("open as tabs of this window; one already open is only brought forward", async () => {
    await start();
    handOver("/w/c.md");
    await flush();
    expect(tabs()).toEqual(["/w/restored.md", "/w/c.md"]);
    handOver("/w/restored.md");
    await flush();
    expect(tabs()).toEqual(["/w/restored.md", "/w/c.md"]);
    expect(docs().getActive()?.path).toBe("/w/restored.md");
    expect(reads().filter((path) => path === "/w/restored.md")).toHaveLength(1);
  });

  it("report an unreadable Markdown file with the open text", async () => {
    await start();
    handOver("/w/gone.md");
    await flush();
    expect(tabs()).toEqual(["/w/restored.md"]);
    expect(notifyError.mock.calls).toEqual([[text.errors.readFile]]);
  });

  it("are no longer listened to once stopped", async () => {
    await start();
    expect(host.listenerCount("open-files")).toBe(1);
    for (const stop of stops.splice(0)) stop();
    expect(host.listenerCount("open-files")).toBe(0);
  });
});
