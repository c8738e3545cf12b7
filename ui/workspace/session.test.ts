import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore, type Session } from "../stores/settingsStore";
import { prepareRenderer } from "../preview/blocks/renderClient";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import {
  buildSession,
  resetSessionForTests,
  sessionSignature,
  startSession,
  startSessionSaving,
  type SessionFolder,
} from "./session";

// Whether and with which text the restore starts the renderer is watched; nothing renders.
vi.mock("../preview/blocks/renderClient", () => ({ prepareRenderer: vi.fn() }));

const docs = () => useDocumentStore.getState();
const settings = () => useSettingsStore.getState();
const names = () => docs().documents.map((record) => record.name);

// Host answers arrive as microtasks; one macrotask turn lets every started request finish.
const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let host: FakeHost;
let stops: (() => void)[];

/** The sessions written to the settings file, in order. */
function writtenSessions(): Session[] {
  return host.calls
    .filter((call) => call.command === "store.set")
    .map((call) => (call.args.value as { session: Session }).session);
}

/** A fake host whose settings file holds `session` and whose files are `files`. */
function hostWith(session: Session, files: Record<string, string> = {}): void {
  host.respond("store.load", () => 1);
  host.respond("store.get", () => ({ session }));
  host.respond("read_file", ({ path }) => {
    if (!(String(path) in files)) throw new Error("No such file");
    return files[String(path)];
  });
}

/** A folder source the test drives by hand. */
function fakeFolder(openFolder: (path: string) => unknown = () => {}) {
  let path: string | null = null;
  const listeners = new Set<() => void>();
  const folder: SessionFolder = {
    getFolderPath: () => path,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    openFolder: vi.fn((next: string) => openFolder(next)),
  };
  const setPath = (next: string | null) => {
    path = next;
    for (const listener of listeners) listener();
  };
  return { folder, setPath };
}

function track(stop: () => void): void {
  stops.push(stop);
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  resetSessionForTests();
  host = installFakeHost();
  stops = [];
});

afterEach(() => {
  for (const stop of stops) stop();
  removeFakeHost();
  resetDocumentsForTests();
  resetSettingsForTests();
  resetSessionForTests();
});

describe("the session record and its signature", () => {
  const record = (id: string, path: string | null, mode: DocumentRecord["mode"] = "split"): DocumentRecord => ({
    id,
    path,
    name: "n",
    content: "",
    savedContent: "",
    mode,
  });
  const tabs = [record("1", "/w/a.md"), record("2", null), record("3", "C:\\w\\b.md", "wysiwyg")];

  it.each([
    {
      case: "a file active",
      activeId: "3",
      folder: "/w",
      session: {
        folderPath: "/w",
        tabs: [
          { path: "/w/a.md", mode: "split" },
          { path: "C:\\w\\b.md", mode: "wysiwyg" },
        ],
        activePath: "C:\\w\\b.md",
      },
      signature: "/w|C:\\w\\b.md|/w/a.md:split,C:\\w\\b.md:wysiwyg",
    },
    {
      case: "an untitled document active",
      activeId: "2",
      folder: null,
      session: {
        folderPath: null,
        tabs: [
          { path: "/w/a.md", mode: "split" },
          { path: "C:\\w\\b.md", mode: "wysiwyg" },
        ],
        activePath: null,
      },
      signature: "null|null|/w/a.md:split,C:\\w\\b.md:wysiwyg",
    },
  ])("leaves untitled documents out, with $case", ({ activeId, folder, session, signature }) => {
    const built = buildSession(tabs, activeId, folder);
    expect(built).toEqual(session);
    expect(sessionSignature(built)).toBe(signature);
  });

  it("of no tabs and no folder is null|null|", () => {
    expect(sessionSignature(buildSession([], null, null))).toBe("null|null|");
  });
});

describe("session saving", () => {
  let folder: ReturnType<typeof fakeFolder>;

  /** Hydrated with an empty session, two clean files a.md (active) and b.md, saving started. */
  async function startWithTwoFiles(): Promise<{ a: string; b: string }> {
    hostWith({ folderPath: null, tabs: [], activePath: null });
    await settings().hydrate();
    const b = docs().openDocument("/w/b.md", "b.md", "b");
    const a = docs().openDocument("/w/a.md", "a.md", "a");
    folder = fakeFolder();
    track(startSessionSaving(folder.folder));
    await flush();
    return { a, b };
  }

  it("writes the session when it starts and it differs from the file", async () => {
    await startWithTwoFiles();
    expect(writtenSessions()).toEqual([
      {
        folderPath: null,
        tabs: [
          { path: "/w/b.md", mode: "split" },
          { path: "/w/a.md", mode: "split" },
        ],
        activePath: "/w/a.md",
      },
    ]);
  });

  type Ids = { a: string; b: string; draft: string };
  it.each<{ change: string; run: (ids: Ids) => void; writes: boolean }>([
    { change: "typing", run: ({ a }) => docs().setContent(a, "typed"), writes: false },
    { change: "saving", run: ({ a }) => docs().markSaved(a, "/w/a.md", "a.md", "a2"), writes: false },
    { change: "a reload from disk", run: () => docs().reloadFromDisk("/w/a.md", "disk"), writes: false },
    { change: "typing in an untitled document", run: ({ draft }) => docs().setContent(draft, "typed"), writes: false },
    { change: "switching tabs", run: ({ b }) => docs().setActive(b), writes: true },
    { change: "opening a file", run: () => docs().openDocument("/w/c.md", "c.md", ""), writes: true },
    { change: "closing a tab", run: ({ b }) => docs().closeDocument(b), writes: true },
    { change: "reordering tabs", run: () => docs().moveDocument(0, 1), writes: true },
    { change: "changing a view mode", run: ({ b }) => docs().setMode(b, "source"), writes: true },
    { change: "activating an untitled document", run: ({ draft }) => docs().setActive(draft), writes: true },
    {
      change: "saving an untitled document to a path",
      run: ({ draft }) => docs().markSaved(draft, "/w/new.md", "new.md", "x"),
      writes: true,
    },
    { change: "opening a folder", run: () => folder.setPath("/w"), writes: true },
  ])("rewrites the settings file after $change: $writes", async ({ run, writes }) => {
    const ids = await startWithTwoFiles();
    const draft = docs().createDocument("Untitled", "x");
    docs().setActive(ids.a);
    await flush();
    const before = writtenSessions().length;
    run({ ...ids, draft });
    await flush();
    expect(writtenSessions().length - before).toBe(writes ? 1 : 0);
    const { documents, activeId } = docs();
    expect(settings().session).toEqual(buildSession(documents, activeId, folder.folder.getFolderPath()));
  });

  it("stops writing once stopped", async () => {
    const { b } = await startWithTwoFiles();
    for (const stop of stops.splice(0)) stop();
    const before = writtenSessions().length;
    docs().setActive(b);
    folder.setPath("/w");
    await flush();
    expect(writtenSessions()).toHaveLength(before);
  });
});

describe("session restore", () => {
  const stored: Session = {
    folderPath: "/w",
    tabs: [
      { path: "/w/a.md", mode: "source" },
      { path: "/w/b.md", mode: "wysiwyg" },
      { path: "/w/c.md", mode: "split" },
    ],
    activePath: "/w/b.md",
  };
  const files = { "/w/a.md": "A", "/w/b.md": "B", "/w/c.md": "C" };

  it("reopens the folder and the tabs in order with their modes, and activates the last active one", async () => {
    hostWith(stored, files);
    const { folder } = fakeFolder();
    track(startSession(folder));
    await settings().hydrate();
    await flush();

    expect(folder.openFolder).toHaveBeenCalledWith("/w");
    expect(docs().documents.map(({ path, name, content, mode }) => ({ path, name, content, mode }))).toEqual([
      { path: "/w/a.md", name: "a.md", content: "A", mode: "source" },
      { path: "/w/b.md", name: "b.md", content: "B", mode: "wysiwyg" },
      { path: "/w/c.md", name: "c.md", content: "C", mode: "split" },
    ]);
    expect(docs().getActive()?.name).toBe("b.md");
    expect(settings().recentFiles).toEqual([]);
    expect(settings().recentFolders).toEqual([]);
  });

  it.each([
    ["split", "/w/c.md", [[], ["C"]]],
    ["source", "/w/a.md", [[]]],
    ["wysiwyg", "/w/b.md", [[]]],
  ])("starts rendering the active tab's text at once only when it shows the preview (%s)", async (_, activePath, calls) => {
    vi.mocked(prepareRenderer).mockClear();
    hostWith({ ...stored, activePath }, files);
    track(startSession());
    await settings().hydrate();
    await flush();
    expect(docs().getActive()?.path).toBe(activePath);
    expect(vi.mocked(prepareRenderer).mock.calls).toEqual(calls);
  });

  it("reads the tabs one after the other", async () => {
    const reads: string[] = [];
    let pending: (() => void) | null = null;
    hostWith(stored, files);
    host.respond("read_file", ({ path }) => {
      reads.push(String(path));
      return new Promise((resolve) => {
        pending = () => resolve(files[String(path) as keyof typeof files]);
      });
    });
    track(startSession());
    await settings().hydrate();
    await flush();
    expect(reads).toEqual(["/w/a.md"]);
    pending!();
    await flush();
    expect(reads).toEqual(["/w/a.md", "/w/b.md"]);
  });

  it("skips a deleted active file silently and leaves the last restored tab active", async () => {
    hostWith(stored, { "/w/a.md": "A", "/w/c.md": "C" });
    track(startSession());
    await settings().hydrate();
    await flush();
    expect(names()).toEqual(["a.md", "c.md"]);
    expect(docs().getActive()?.name).toBe("c.md");
  });

  it("ignores a folder that cannot be opened and still reopens the tabs", async () => {
    hostWith(stored, files);
    const { folder } = fakeFolder(() => Promise.reject(new Error("gone")));
    track(startSession(folder));
    await settings().hydrate();
    await flush();
    expect(names()).toEqual(["a.md", "b.md", "c.md"]);
  });

  it("skips unusable entries of a hand-edited settings file", async () => {
    hostWith(
      { folderPath: 7, tabs: [null, { path: 3 }, { path: "/w/a.md" }, "x"], activePath: "/w/a.md" } as unknown as Session,
      files,
    );
    track(startSession());
    await settings().hydrate();
    await flush();
    expect(docs().documents.map(({ path, mode }) => ({ path, mode }))).toEqual([{ path: "/w/a.md", mode: "split" }]);
  });

  it("waits for the settings to load", async () => {
    hostWith(stored, files);
    track(startSession());
    await flush();
    expect(docs().documents).toEqual([]);
    await settings().hydrate();
    await flush();
    expect(names()).toEqual(["a.md", "b.md", "c.md"]);
  });

  it("never runs when the settings could not be loaded", async () => {
    hostWith(stored, files);
    host.fail("store.load", "not valid JSON");
    track(startSession());
    await settings().hydrate();
    await flush();
    expect(docs().documents).toEqual([]);
    docs().openDocument("/w/x.md", "x.md", "");
    await flush();
    expect(settings().session).toEqual({ folderPath: null, tabs: [], activePath: null });
  });

  it("runs once per program start, however often the root mounts", async () => {
    hostWith(stored, files);
    startSession()();
    track(startSession());
    await settings().hydrate();
    await flush();
    track(startSession());
    await flush();
    expect(host.calls.filter((call) => call.command === "read_file")).toHaveLength(3);
    expect(names()).toEqual(["a.md", "b.md", "c.md"]);
  });

  it("starts saving only once the restore has finished, and then only for real changes", async () => {
    hostWith(stored, files);
    track(startSession(fakeFolder().folder));
    await settings().hydrate();
    expect(writtenSessions()).toEqual([]);
    await flush();

    // The restore reproduced the file, apart from the folder the fake explorer never opened.
    expect(writtenSessions()).toEqual([{ ...stored, folderPath: null }]);
    docs().setContent(docs().getActive()!.id, "typed in a restored document");
    await flush();
    expect(writtenSessions()).toHaveLength(1);
    docs().setActive(docs().documents[0].id);
    await flush();
    expect(writtenSessions()).toHaveLength(2);
    expect(settings().session.activePath).toBe("/w/a.md");
  });

  it("writes nothing after a restore that reproduced the file exactly", async () => {
    hostWith(stored, files);
    const { folder, setPath } = fakeFolder();
    vi.mocked(folder.openFolder).mockImplementation((path: string) => setPath(path));
    track(startSession(folder));
    await settings().hydrate();
    await flush();
    expect(writtenSessions()).toEqual([]);
  });

  it("does nothing outside the native host", async () => {
    removeFakeHost();
    useSettingsStore.setState({ hydrated: true, session: stored });
    track(startSession());
    await flush();
    expect(docs().documents).toEqual([]);
    docs().openDocument("/w/x.md", "x.md", "");
    expect(settings().session).toEqual(stored);
  });
});
