import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isDirty, resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { registerPendingEdits } from "../stores/pendingEdits";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { text } from "../text/catalogue";
import { createDocumentActions, type DocumentActions } from "./documentActions";

const docs = () => useDocumentStore.getState();
const recentFiles = () => useSettingsStore.getState().recentFiles;
const record = (id: string): DocumentRecord => docs().documents.find((open) => open.id === id)!;
const callsOf = (command: string) => host.calls.filter((call) => call.command === command);

/** A promise the test settles by hand, to hold a host answer in flight. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
let actions: DocumentActions;

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
  actions = createDocumentActions(notifyError);
});

afterEach(() => {
  removeFakeHost();
  resetDocumentsForTests();
  resetSettingsForTests();
});

describe("failure texts", () => {
  it("are the catalogue's open and save texts", () => {
    expect(text.errors.readFile).toBe("Could not open that file.");
    expect(text.errors.saveFile).toBe("Could not save the file.");
  });
});

describe("opening by path", () => {
  it("reads the file, opens it under its file name and puts it first in the recent files", async () => {
    host.respond("read_file", () => "# Notes\n");
    useSettingsStore.getState().pushRecentFile({ path: "/old.md", name: "old.md" });

    const id = await actions.openFileByPath("C:\\notes\\a.md");

    expect(callsOf("read_file")).toEqual([{ command: "read_file", args: { path: "C:\\notes\\a.md" } }]);
    expect(record(id!)).toMatchObject({ path: "C:\\notes\\a.md", name: "a.md", content: "# Notes\n" });
    expect(isDirty(record(id!))).toBe(false);
    expect(docs().activeId).toBe(id);
    expect(recentFiles()).toEqual([
      { path: "C:\\notes\\a.md", name: "a.md" },
      { path: "/old.md", name: "old.md" },
    ]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("only switches to a path that is already open, without reading it or touching the recent files", async () => {
    const id = docs().openDocument("/n/a.md", "a.md", "mine");
    docs().setContent(id, "edited");
    docs().createDocument("Untitled", "");
    host.respond("read_file", () => "changed on disk");

    expect(await actions.openFileByPath("/n/a.md")).toBe(id);

    expect(callsOf("read_file")).toEqual([]);
    expect(docs().activeId).toBe(id);
    expect(record(id).content).toBe("edited");
    expect(recentFiles()).toEqual([]);
  });

  it("reports a failed read with the open text, never the host's, and opens nothing", async () => {
    host.fail("read_file", "File is larger than 25 MiB");

    expect(await actions.openFileByPath("/n/big.md")).toBeNull();

    expect(notifyError.mock.calls).toEqual([["Could not open that file."]]);
    expect(docs().documents).toEqual([]);
    expect(recentFiles()).toEqual([]);
  });

  it("opens one record when two opens of the same path race", async () => {
    const reads = [deferred<string>(), deferred<string>()];
    let next = 0;
    host.respond("read_file", () => reads[next++].promise);

    const first = actions.openFileByPath("/n/a.md");
    const second = actions.openFileByPath("/n/a.md");
    await vi.waitFor(() => expect(next).toBe(2));
    reads[0].resolve("first");
    reads[1].resolve("second");

    const [firstId, secondId] = await Promise.all([first, second]);
    expect(secondId).toBe(firstId);
    expect(docs().documents.map((open) => open.content)).toEqual(["first"]);
  });
});

describe("the open dialog", () => {
  it("asks for one Markdown file and opens the chosen one", async () => {
    host.respond("dialog.open", () => "/n/chosen.md").respond("read_file", () => "chosen");

    await actions.openFileDialog();

    expect(callsOf("dialog.open")[0].args).toEqual({
      title: text.actions.openFile,
      directory: false,
      multiple: false,
      filters: [{ name: "Markdown", extensions: ["md", "markdown", "mdx", "txt"] }],
    });
    expect(docs().getActive()).toMatchObject({ path: "/n/chosen.md", name: "chosen.md" });
  });

  it("does nothing, silently, when cancelled", async () => {
    host.respond("dialog.open", () => null);

    await actions.openFileDialog();

    expect(host.commands()).toEqual(["dialog.open"]);
    expect(docs().documents).toEqual([]);
    expect(notifyError).not.toHaveBeenCalled();
  });
});

describe("new documents", () => {
  it("are untitled, hold the new-document text, are active and unsaved", () => {
    const id = actions.newDocument();
    expect(record(id)).toMatchObject({ path: null, name: "Untitled", content: text.newDocTemplate });
    expect(text.newDocTemplate).toBe("# Untitled\n\nStart writing your Markdown here…\n");
    expect(docs().activeId).toBe(id);
    expect(isDirty(record(id))).toBe(true);
  });

  it("are all named Untitled, never numbered", () => {
    actions.newDocument();
    actions.newDocument();
    expect(docs().documents.map((open) => open.name)).toEqual(["Untitled", "Untitled"]);
  });
});

describe("saving", () => {
  it("writes a document with a path there, without a dialog, and marks it saved", async () => {
    const id = docs().openDocument("/n/a.md", "a.md", "old");
    docs().setContent(id, "new");

    expect(await actions.saveDocument(record(id))).toBe(true);

    expect(host.calls).toEqual([{ command: "write_file", args: { path: "/n/a.md", content: "new" } }]);
    expect(record(id)).toMatchObject({ path: "/n/a.md", savedContent: "new" });
    expect(isDirty(record(id))).toBe(false);
    expect(recentFiles()).toEqual([{ path: "/n/a.md", name: "a.md" }]);
  });

  it("saves an untitled document through the save dialog under the chosen name", async () => {
    host.respond("dialog.save", () => "/home/ada/Ideas.md");
    const id = actions.newDocument();
    docs().setContent(id, "# Ideas\n");

    expect(await actions.saveDocument(record(id))).toBe(true);

    expect(host.calls).toEqual([
      {
        command: "dialog.save",
        args: {
          title: "Save Markdown file",
          defaultPath: "Untitled.md",
          filters: [{ name: "MD", extensions: ["md"] }],
        },
      },
      { command: "write_file", args: { path: "/home/ada/Ideas.md", content: "# Ideas\n" } },
    ]);
    expect(record(id)).toMatchObject({ path: "/home/ada/Ideas.md", name: "Ideas.md", savedContent: "# Ideas\n" });
    expect(isDirty(record(id))).toBe(false);
    expect(recentFiles()).toEqual([{ path: "/home/ada/Ideas.md", name: "Ideas.md" }]);
  });

  it.each([
    { proposes: "Untitled.md", for: "an untitled document", path: null, name: "Untitled" },
    { proposes: "notes.md", for: "a template named notes.txt", path: null, name: "notes.txt" },
    { proposes: ".hidden.md", for: "an untitled .hidden", path: null, name: ".hidden" },
    { proposes: "a.txt", for: "a file C:\\notes\\a.txt", path: "C:\\notes\\a.txt", name: "a.txt" },
  ])("Save As proposes $proposes for $for", async ({ proposes, path, name }) => {
    host.respond("dialog.save", () => null);
    const draft: DocumentRecord = { id: "doc-1-0", path, name, content: "", savedContent: "\u0000", mode: "split" };
    await actions.saveDocumentAs(draft);
    expect(callsOf("dialog.save")[0].args.defaultPath).toBe(proposes);
  });

  it("Save As writes a document that has a path to the new path and renames it", async () => {
    host.respond("dialog.save", () => "/n/copy.md");
    const id = docs().openDocument("/n/a.md", "a.md", "text");

    expect(await actions.saveDocumentAs(record(id))).toBe(true);

    expect(callsOf("write_file")[0].args).toEqual({ path: "/n/copy.md", content: "text" });
    expect(record(id)).toMatchObject({ path: "/n/copy.md", name: "copy.md" });
  });

  it("returns false and changes nothing, silently, when the save dialog is cancelled", async () => {
    host.respond("dialog.save", () => null);
    const id = actions.newDocument();

    expect(await actions.saveDocument(record(id))).toBe(false);

    expect(host.commands()).toEqual(["dialog.save"]);
    expect(record(id).path).toBeNull();
    expect(notifyError).not.toHaveBeenCalled();
    expect(recentFiles()).toEqual([]);
  });

  it.each([
    { flow: "Save of a document with a path", answer: null, run: (r: DocumentRecord) => actions.saveDocument(r) },
    { flow: "Save As", answer: "/n/b.md", run: (r: DocumentRecord) => actions.saveDocumentAs(r) },
  ])("$flow reports a failed write with the save text and keeps the document dirty", async ({ answer, run }) => {
    host.respond("dialog.save", () => answer).fail("write_file", "Permission denied");
    const id = docs().openDocument("/n/a.md", "a.md", "old");
    docs().setContent(id, "new");

    expect(await run(record(id))).toBe(false);

    expect(notifyError.mock.calls).toEqual([["Could not save the file."]]);
    expect(record(id)).toMatchObject({ path: "/n/a.md", name: "a.md", savedContent: "old", content: "new" });
    expect(recentFiles()).toEqual([]);
  });

  it("keeps a document dirty when the user types while its write runs", async () => {
    const write = deferred<null>();
    host.respond("write_file", () => write.promise);
    const id = docs().openDocument("/n/a.md", "a.md", "one");
    docs().setContent(id, "one two");

    const saving = actions.saveDocument(record(id));
    docs().setContent(id, "one two three");
    write.resolve(null);

    expect(await saving).toBe(true);
    expect(record(id)).toMatchObject({ content: "one two three", savedContent: "one two" });
    expect(isDirty(record(id))).toBe(true);
  });
});

describe("closing a tab", () => {
  it("closes a clean document at once, without a question", () => {
    const id = docs().openDocument("/n/a.md", "a.md", "text");
    actions.requestClose(record(id));
    expect(docs().documents).toEqual([]);
    expect(actions.getPendingClose()).toBeNull();
  });

  it.each([
    { kind: "an edited file", make: () => docs().setContent(docs().openDocument("/n/a.md", "a.md", "x"), "y") },
    { kind: "a new document", make: () => actions.newDocument() },
  ])("asks about $kind and leaves it open", ({ make }) => {
    make();
    const dirty = docs().getActive()!;
    const listener = vi.fn();
    actions.subscribePendingClose(listener);

    actions.requestClose(dirty);

    expect(actions.getPendingClose()).toEqual(dirty);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(docs().documents).toHaveLength(1);
  });

  it("asks about the latest dirty document when a second request comes while asking", () => {
    const first = actions.newDocument();
    const second = actions.newDocument();
    actions.requestClose(record(first));
    actions.requestClose(record(second));
    expect(actions.getPendingClose()?.id).toBe(second);
  });

  it("asks about a clean document whose editor still holds an unreported edit", () => {
    const id = docs().openDocument("/n/a.md", "a.md", "saved");
    const unregister = registerPendingEdits(() => docs().setContent(id, "saved, typed"));
    try {
      actions.requestClose(record(id));
    } finally {
      unregister();
    }
    expect(actions.getPendingClose()?.id).toBe(id);
    expect(record(id).content).toBe("saved, typed");
  });

  it("ignores a request for a document that is no longer open", () => {
    const id = actions.newDocument();
    const gone = record(id);
    docs().closeDocument(id);
    actions.requestClose(gone);
    expect(actions.getPendingClose()).toBeNull();
  });

  it("stops telling a listener once it unsubscribed", () => {
    const listener = vi.fn();
    actions.subscribePendingClose(listener)();
    actions.requestClose(record(actions.newDocument()));
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("answers to the unsaved-changes question", () => {
  /** An edited file "/n/a.md" and another tab; the question asks about the edited one. */
  function askAboutEditedFile(): string {
    const id = docs().openDocument("/n/a.md", "a.md", "old");
    docs().setContent(id, "new");
    docs().openDocument("/n/b.md", "b.md", "b");
    actions.requestClose(record(id));
    return id;
  }

  it("Cancel dismisses the question and changes nothing", () => {
    const id = askAboutEditedFile();
    actions.cancelClose();
    expect(actions.getPendingClose()).toBeNull();
    expect(record(id).content).toBe("new");
    expect(host.calls).toEqual([]);
  });

  it("Don't Save closes the document unsaved and dismisses the question", () => {
    askAboutEditedFile();
    actions.closeWithoutSaving();
    expect(docs().documents.map((open) => open.name)).toEqual(["b.md"]);
    expect(actions.getPendingClose()).toBeNull();
    expect(host.calls).toEqual([]);
  });

  it("Save writes the document, then closes it and dismisses the question", async () => {
    askAboutEditedFile();
    expect(await actions.saveAndClose()).toBe(true);
    expect(callsOf("write_file")[0].args).toEqual({ path: "/n/a.md", content: "new" });
    expect(docs().documents.map((open) => open.name)).toEqual(["b.md"]);
    expect(actions.getPendingClose()).toBeNull();
  });

  it("Save writes what the document holds when it is pressed, including what was typed after the question opened", async () => {
    const id = askAboutEditedFile();
    docs().setContent(id, "newer");
    // An editor that reports after a pause still holds the last keystroke.
    const unregister = registerPendingEdits(() => docs().setContent(id, "newest"));
    try {
      expect(await actions.saveAndClose()).toBe(true);
    } finally {
      unregister();
    }
    expect(callsOf("write_file").map((call) => call.args)).toEqual([{ path: "/n/a.md", content: "newest" }]);
  });

  it("Save keeps the question open and the document when the write fails", async () => {
    host.fail("write_file", "disk full");
    const id = askAboutEditedFile();
    expect(await actions.saveAndClose()).toBe(false);
    expect(notifyError.mock.calls).toEqual([["Could not save the file."]]);
    expect(actions.getPendingClose()?.id).toBe(id);
    expect(record(id).content).toBe("new");
  });

  it("Save of a new document keeps the question open, silently, when its save dialog is cancelled", async () => {
    host.respond("dialog.save", () => null);
    const id = actions.newDocument();
    actions.requestClose(record(id));
    expect(await actions.saveAndClose()).toBe(false);
    expect(callsOf("dialog.save")[0].args.defaultPath).toBe("Untitled.md");
    expect(actions.getPendingClose()?.id).toBe(id);
    expect(docs().documents).toHaveLength(1);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("Save pressed twice while the write runs writes once", async () => {
    const write = deferred<null>();
    host.respond("write_file", () => write.promise);
    askAboutEditedFile();
    const first = actions.saveAndClose();
    const second = actions.saveAndClose();
    write.resolve(null);
    expect(await Promise.all([first, second])).toEqual([true, false]);
    expect(callsOf("write_file")).toHaveLength(1);
  });

  it.each([
    { answer: "Don't Save", give: () => actions.closeWithoutSaving() },
    { answer: "Save", give: () => void actions.saveAndClose() },
  ])("$answer without a pending question does nothing", ({ give }) => {
    docs().openDocument("/n/a.md", "a.md", "x");
    give();
    expect(docs().documents).toHaveLength(1);
    expect(host.calls).toEqual([]);
  });
});

describe("Copy Path", () => {
  let writeText: ReturnType<typeof vi.fn<(data: string) => Promise<void>>>;
  beforeEach(() => {
    writeText = vi.fn<(data: string) => Promise<void>>().mockResolvedValue(undefined);
    vi.spyOn(navigator.clipboard, "writeText").mockImplementation(writeText);
  });

  it("writes the document's path to the clipboard", async () => {
    const id = docs().openDocument("C:\\notes\\a.md", "a.md", "");
    await actions.copyPath(record(id));
    expect(writeText.mock.calls).toEqual([["C:\\notes\\a.md"]]);
  });

  it("does nothing for an untitled document", async () => {
    await actions.copyPath(record(actions.newDocument()));
    expect(writeText).not.toHaveBeenCalled();
  });

  it("stays silent when the clipboard refuses", async () => {
    writeText.mockRejectedValue(new Error("not allowed"));
    const id = docs().openDocument("/n/a.md", "a.md", "");
    await expect(actions.copyPath(record(id))).resolves.toBeUndefined();
    expect(notifyError).not.toHaveBeenCalled();
  });
});

describe("opening a folder", () => {
  it("runs the explorer's flow once one is given", async () => {
    const openFolder = vi.fn();
    await createDocumentActions(notifyError, { openFolder }).openFolder();
    expect(openFolder).toHaveBeenCalledTimes(1);
  });

  it("does nothing before the explorer gives its flow", async () => {
    await expect(actions.openFolder()).resolves.toBeUndefined();
    expect(host.calls).toEqual([]);
  });
});
