import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { startAutosave } from "./autosave";
import { createDocumentActions } from "./documentActions";

const docs = () => useDocumentStore.getState();
const settings = () => useSettingsStore.getState();
const writes = () =>
  host.calls.filter((call) => call.command === "write_file").map((call) => call.args);
const wait = (ms: number) => vi.advanceTimersByTimeAsync(ms);

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
let stop: (() => void) | null;

function start(): void {
  stop = startAutosave(createDocumentActions(notifyError).saveDocument);
}

/** Opens "/n/<name>" with the text "saved" and returns its id. */
function openFile(name: string): string {
  return docs().openDocument(`/n/${name}`, name, "saved");
}

beforeEach(() => {
  vi.useFakeTimers();
  resetDocumentsForTests();
  resetSettingsForTests();
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
  stop = null;
});

afterEach(() => {
  stop?.();
  vi.useRealTimers();
  removeFakeHost();
  resetDocumentsForTests();
  resetSettingsForTests();
});

describe("autosave timing", () => {
  it("saves nothing while the user types and switches tabs every second, then each dirty file once", async () => {
    const a = openFile("a.md");
    const b = openFile("b.md");
    openFile("c.md");
    docs().setContent(b, "b edited");
    // A real write takes a moment, so every countdown due at the same time has ended before
    // the first save is marked (which, as a store change, restarts the others).
    host.respond("write_file", () => new Promise((resolve) => setTimeout(() => resolve(null), 20)));
    start();

    for (let second = 1; second <= 6; second++) {
      await wait(1000);
      if (second % 2 === 0) docs().setContent(a, `a edited ${second}`);
      else docs().setActive(second % 4 === 1 ? a : b);
    }
    expect(writes()).toEqual([]);

    await wait(1499);
    expect(writes()).toEqual([]);
    await wait(1);
    expect(writes()).toEqual([
      { path: "/n/a.md", content: "a edited 6" },
      { path: "/n/b.md", content: "b edited" },
    ]);

    await wait(20);
    expect(docs().documents.every((record) => record.content === record.savedContent)).toBe(true);
    await wait(10_000);
    expect(writes()).toHaveLength(2);
  });

  it.each([
    { change: "a reorder", run: () => docs().moveDocument(0, 1) },
    { change: "a mode change", run: () => docs().setMode(docs().documents[1].id, "source") },
    { change: "opening another file", run: () => openFile("z.md") },
    { change: "a new document", run: () => docs().createDocument("Untitled", "") },
  ])("restarts the countdown on $change", async ({ run }) => {
    docs().setContent(openFile("a.md"), "edited");
    openFile("b.md");
    start();
    await wait(1000);
    run();
    await wait(1000);
    expect(writes()).toEqual([]);
    await wait(500);
    expect(writes()).toHaveLength(1);
  });

  it("waits the configured delay", async () => {
    settings().setAutosaveDelayMs(3000);
    start();
    docs().setContent(openFile("a.md"), "edited");
    await wait(2999);
    expect(writes()).toEqual([]);
    await wait(1);
    expect(writes()).toHaveLength(1);
  });

  it("starts counting for documents that are already dirty when it starts", async () => {
    docs().setContent(openFile("a.md"), "edited");
    start();
    await wait(1500);
    expect(writes()).toHaveLength(1);
  });
});

describe("what autosave leaves alone", () => {
  it("never writes an untitled document", async () => {
    start();
    const id = docs().createDocument("Untitled", "draft");
    docs().setContent(id, "draft, longer");
    await wait(60_000);
    expect(host.calls).toEqual([]);
  });

  it("skips a held document (its file changed on disk) and still writes the others", async () => {
    stop = startAutosave(createDocumentActions(notifyError).saveDocument, (record) => record.path === "/n/a.md");
    docs().setContent(openFile("a.md"), "mine");
    docs().setContent(openFile("b.md"), "other");
    await wait(60_000);
    expect(writes()).toEqual([{ path: "/n/b.md", content: "other" }]);
  });

  it("writes a held document once its question is gone, without another keystroke", async () => {
    let questionOpen = true;
    stop = startAutosave(createDocumentActions(notifyError).saveDocument, () => questionOpen);
    docs().setContent(openFile("a.md"), "mine");
    await wait(10_000);
    expect(writes()).toEqual([]);
    questionOpen = false;
    await wait(settings().autosaveDelayMs);
    expect(writes()).toEqual([{ path: "/n/a.md", content: "mine" }]);
  });

  it("never writes while autosave is off", async () => {
    settings().setAutosaveEnabled(false);
    start();
    docs().setContent(openFile("a.md"), "edited");
    await wait(60_000);
    expect(writes()).toEqual([]);
  });

  it("does not write a countdown started before autosave was turned off", async () => {
    start();
    docs().setContent(openFile("a.md"), "edited");
    await wait(1000);
    settings().setAutosaveEnabled(false);
    await wait(60_000);
    expect(writes()).toEqual([]);
  });

  it.each([
    { meanwhile: "the document was closed", run: (id: string) => docs().closeDocument(id) },
    { meanwhile: "the document was saved", run: (id: string) => docs().markSaved(id, "/n/a.md", "a.md", "edited") },
    { meanwhile: "the document was reloaded", run: () => docs().reloadFromDisk("/n/a.md", "disk") },
  ])("writes nothing when $meanwhile", async ({ run }) => {
    start();
    const id = openFile("a.md");
    docs().setContent(id, "edited");
    await wait(500);
    run(id);
    await wait(60_000);
    expect(writes()).toEqual([]);
  });

  it("writes nothing once stopped", async () => {
    start();
    docs().setContent(openFile("a.md"), "edited");
    stop!();
    stop = null;
    await wait(60_000);
    docs().setContent(docs().documents[0].id, "edited again");
    await wait(60_000);
    expect(writes()).toEqual([]);
  });
});

describe("failed autosaves", () => {
  it("show the save toast once and are retried only after the next store change", async () => {
    host.fail("write_file", "disk full");
    start();
    const id = openFile("a.md");
    docs().setContent(id, "edited");
    await wait(1500);
    await wait(60_000);
    expect(writes()).toHaveLength(1);
    expect(notifyError.mock.calls).toEqual([["Could not save the file."]]);

    host.respond("write_file", () => null);
    docs().setActive(openFile("b.md"));
    await wait(1500);
    expect(writes()).toHaveLength(2);
    expect(docs().documents[0].savedContent).toBe("edited");
  });
});
