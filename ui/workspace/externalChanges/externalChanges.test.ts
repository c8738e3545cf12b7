import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../../stores/documentStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { startExternalChanges } from "./externalChanges";

const docs = () => useDocumentStore.getState();
/** Lets every pending host answer and callback run. */
const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

let host: FakeHost;
/** What the host was asked to do with watches, as "start <id>: <folders>" and "stop <id>". */
let watchLog: string[];
/** The watches the host runs now: id to folders. */
let liveWatches: Map<number, string>;
let nextWatchId: number;
/** The files on disk as `read_file` sees them; a missing entry fails the read. */
let disk: Map<string, string>;
let onConflict: ReturnType<typeof vi.fn<(record: DocumentRecord) => void>>;
let stop: (() => void) | null;

/** The host's side of `fs.watch`: a fresh id for a watch that is now live. */
function startWatch(args: Record<string, unknown>): number {
  const id = nextWatchId++;
  const folders = (args.paths as string[]).join(",");
  watchLog.push(`start ${id}: ${folders}`);
  liveWatches.set(id, folders);
  return id;
}

beforeEach(() => {
  resetDocumentsForTests();
  host = installFakeHost();
  watchLog = [];
  liveWatches = new Map();
  nextWatchId = 1;
  disk = new Map();
  host.respond("fs.watch", startWatch);
  host.respond("fs.unwatch", ({ id }) => {
    watchLog.push(`stop ${id as number}`);
    liveWatches.delete(id as number);
    return null;
  });
  host.respond("read_file", ({ path }) => {
    const content = disk.get(path as string);
    if (content === undefined) throw new Error("No such file or directory");
    return content;
  });
  onConflict = vi.fn<(record: DocumentRecord) => void>();
  stop = null;
});

afterEach(() => {
  stop?.();
  removeFakeHost();
  resetDocumentsForTests();
});

function start(): void {
  stop = startExternalChanges(onConflict);
}

/** Opens `path` with `saved` as the text on disk, then types `content` when it differs. */
function open(path: string, saved = "saved", content = saved): string {
  disk.set(path, saved);
  const id = docs().openDocument(path, path.slice(path.lastIndexOf("/") + 1), saved);
  if (content !== saved) docs().setContent(id, content);
  return id;
}

/** Delivers one batch of changed paths from the live watch, as the host would. */
async function changeOnDisk(...paths: string[]): Promise<void> {
  // The watch of the latest store change may still be starting.
  await settle();
  expect(liveWatches.size).toBe(1);
  host.emit("fs-watch", { id: [...liveWatches.keys()][0], paths });
  await settle();
}

const reads = () => host.calls.filter((call) => call.command === "read_file").map((call) => call.args.path);

describe("keeping the watch current", () => {
  it("follows the folders of the open documents with one watch at a time", async () => {
    start();
    const steps: { run: () => unknown; log: string[] }[] = [
      { run: () => docs().createDocument("Untitled", ""), log: [] },
      { run: () => open("/n/a.md"), log: ["start 1: /n"] },
      { run: () => open("/n/b.md"), log: [] },
      { run: () => docs().setContent(docs().findByPath("/n/a.md")!.id, "typed"), log: [] },
      { run: () => docs().moveDocument(0, 2), log: [] },
      { run: () => open("/m/c.md"), log: ["stop 1", "start 2: /m,/n"] },
      { run: () => docs().closeDocument(docs().findByPath("/m/c.md")!.id), log: ["stop 2", "start 3: /n"] },
      { run: () => docs().closeDocument(docs().findByPath("/n/a.md")!.id), log: [] },
      { run: () => docs().closeDocument(docs().findByPath("/n/b.md")!.id), log: ["stop 3"] },
    ];
    for (const { run, log } of steps) {
      watchLog = [];
      run();
      await settle();
      expect(watchLog).toEqual(log);
      expect(liveWatches.size).toBeLessThanOrEqual(1);
    }
  });

  it("watches the folders of documents already open when it starts", async () => {
    open("/n/a.md");
    open("/m/b.md");
    start();
    await settle();
    expect(watchLog).toEqual(["start 1: /m,/n"]);
  });

  it("moves the watch when an untitled document is saved into a new folder", async () => {
    open("/n/a.md");
    const id = docs().createDocument("Untitled", "draft");
    start();
    await settle();
    docs().markSaved(id, "/m/Untitled.md", "Untitled.md", "draft");
    await settle();
    expect(watchLog).toEqual(["start 1: /n", "stop 1", "start 2: /m,/n"]);
  });

  it("stops the watch when it is stopped, and follows the store no longer", async () => {
    open("/n/a.md");
    start();
    await settle();
    stop!();
    stop = null;
    open("/m/b.md");
    await settle();
    expect(watchLog).toEqual(["start 1: /n", "stop 1"]);
  });

  it("stays without a watch after a failed start until the folders change", async () => {
    host.fail("fs.watch", "fs.watch not allowed");
    start();
    const id = open("/n/a.md");
    await settle();
    docs().setContent(id, "typed");
    await settle();
    open("/n/b.md");
    await settle();
    expect(host.commands().filter((command) => command === "fs.watch")).toHaveLength(1);

    host.respond("fs.watch", startWatch);
    open("/m/c.md");
    await settle();
    expect(watchLog).toEqual(["start 1: /m,/n"]);
  });

  it("watches nothing outside the native host", async () => {
    removeFakeHost();
    start();
    // A host that appears later is not used: the decision is made once, at start.
    host = installFakeHost();
    open("/n/a.md");
    await settle();
    expect(host.calls).toEqual([]);
  });
});

describe("watches that start late", () => {
  let answers: Deferred<void>[];

  beforeEach(() => {
    answers = [];
    host.respond("fs.watch", (args) => {
      const answer = deferred<void>();
      answers.push(answer);
      return answer.promise.then(() => startWatch(args));
    });
  });

  it.each([
    { order: "the newer start finishes first", finish: [1, 0] },
    { order: "the older start finishes first", finish: [0, 1] },
  ])("are stopped at once when superseded: $order", async ({ finish }) => {
    start();
    open("/n/a.md");
    await settle();
    open("/m/b.md");
    await settle();
    for (const index of finish) {
      answers[index].resolve();
      await settle();
    }
    // Both starts reached the host, and only the newer one is still running.
    expect(watchLog.filter((line) => line.startsWith("start"))).toHaveLength(2);
    expect([...liveWatches.values()]).toEqual(["/m,/n"]);
  });

  it("are stopped at once when the service stopped meanwhile", async () => {
    start();
    open("/n/a.md");
    await settle();
    stop!();
    stop = null;
    answers[0].resolve();
    await settle();
    expect(watchLog).toEqual(["start 1: /n", "stop 1"]);
    expect(liveWatches.size).toBe(0);
  });

  it("still count the changes a superseded watch delivers as it starts", async () => {
    start();
    open("/n/a.md", "saved");
    await settle();
    open("/m/b.md");
    await settle();
    disk.set("/n/a.md", "theirs");
    // The batch reaches the page before the host's answer, so the watch delivers it on start.
    host.emit("fs-watch", { id: 1, paths: ["/n/a.md"] });
    answers[0].resolve();
    await settle();
    expect(docs().findByPath("/n/a.md")).toMatchObject({ content: "theirs", savedContent: "theirs" });
    expect([...liveWatches.values()]).toEqual([]);
  });
});

describe("a change on disk to an open document", () => {
  it.each([
    {
      case: "a clean document takes over the new text and stays clean",
      content: "saved",
      disk: "theirs",
      after: { content: "theirs", savedContent: "theirs" },
      asks: false,
    },
    {
      case: "a dirty document raises the conflict question and keeps its edits",
      content: "mine",
      disk: "theirs",
      after: { content: "mine", savedContent: "saved" },
      asks: true,
    },
    {
      case: "the program's own write (the disk holds the saved text) does nothing",
      content: "saved",
      disk: "saved",
      after: null,
      asks: false,
    },
    {
      case: "the saved text written back while the user has edits does nothing",
      content: "mine",
      disk: "saved",
      after: null,
      asks: false,
    },
    {
      case: "a file that can no longer be read (deleted, moved) does nothing",
      content: "mine",
      disk: undefined,
      after: null,
      asks: false,
    },
  ])("$case", async ({ content, disk: onDisk, after, asks }) => {
    start();
    open("/n/a.md", "saved", content);
    if (onDisk === undefined) disk.delete("/n/a.md");
    else disk.set("/n/a.md", onDisk);
    const before = docs().documents;

    await changeOnDisk("/n/a.md");

    expect(reads()).toEqual(["/n/a.md"]);
    if (after === null) expect(docs().documents).toBe(before);
    else expect(docs().findByPath("/n/a.md")).toMatchObject(after);
    expect(onConflict.mock.calls).toEqual(asks ? [[docs().findByPath("/n/a.md")]] : []);
  });

  it("does not read files that are not open", async () => {
    start();
    open("/n/a.md");
    await changeOnDisk("/n/image.png", "/n/other.md");
    expect(reads()).toEqual([]);
    expect(onConflict).not.toHaveBeenCalled();
  });

  it("asks again at the next change after the edits were kept", async () => {
    start();
    open("/n/a.md", "saved", "mine");
    disk.set("/n/a.md", "theirs");
    await changeOnDisk("/n/a.md");
    disk.set("/n/a.md", "theirs again");
    await changeOnDisk("/n/a.md");
    expect(onConflict).toHaveBeenCalledTimes(2);
  });

  it("handles the paths of one batch one after the other", async () => {
    start();
    open("/n/a.md", "saved a");
    open("/n/b.md", "saved b", "mine");
    const firstRead = deferred<string>();
    host.respond("read_file", ({ path }) => (path === "/n/a.md" ? firstRead.promise : "theirs b"));

    await changeOnDisk("/n/a.md", "/n/b.md");
    expect(reads()).toEqual(["/n/a.md"]);

    firstRead.resolve("theirs a");
    await settle();
    expect(reads()).toEqual(["/n/a.md", "/n/b.md"]);
    expect(docs().findByPath("/n/a.md")).toMatchObject({ content: "theirs a", savedContent: "theirs a" });
    expect(onConflict.mock.calls).toEqual([[docs().findByPath("/n/b.md")]]);
  });
});

describe("a change decided while its read was running", () => {
  let read: Deferred<string>;

  beforeEach(() => {
    read = deferred<string>();
    host.respond("read_file", () => read.promise);
  });

  it.each([
    {
      meanwhile: "the user typed into the clean document",
      content: "saved",
      run: (id: string) => docs().setContent(id, "typed"),
      disk: "theirs",
      after: { content: "typed", savedContent: "saved" },
      asks: true,
    },
    {
      meanwhile: "the user undid every edit",
      content: "mine",
      run: (id: string) => docs().setContent(id, "saved"),
      disk: "theirs",
      after: { content: "theirs", savedContent: "theirs" },
      asks: false,
    },
    {
      meanwhile: "the program saved the text the read returns",
      content: "mine",
      run: (id: string) => docs().markSaved(id, "/n/a.md", "a.md", "mine"),
      disk: "mine",
      after: { content: "mine", savedContent: "mine" },
      asks: false,
    },
    {
      meanwhile: "the document was closed",
      content: "mine",
      run: (id: string) => docs().closeDocument(id),
      disk: "theirs",
      after: undefined,
      asks: false,
    },
  ])("is decided on the current record when $meanwhile", async ({ content, run, disk: onDisk, after, asks }) => {
    start();
    const id = open("/n/a.md", "saved", content);
    await changeOnDisk("/n/a.md");
    expect(reads()).toEqual(["/n/a.md"]);

    run(id);
    read.resolve(onDisk);
    await settle();

    const record = docs().findByPath("/n/a.md");
    if (after === undefined) expect(record).toBeUndefined();
    else expect(record).toMatchObject(after);
    expect(onConflict.mock.calls).toEqual(asks ? [[record]] : []);
  });

  it("still applies when the watched folders changed meanwhile", async () => {
    start();
    open("/n/a.md", "saved");
    await changeOnDisk("/n/a.md");
    open("/m/b.md");
    await settle();
    read.resolve("theirs");
    await settle();
    expect(watchLog).toEqual(["start 1: /n", "stop 1", "start 2: /m,/n"]);
    expect(docs().findByPath("/n/a.md")).toMatchObject({ content: "theirs", savedContent: "theirs" });
  });

  it("is dropped when the service stopped meanwhile", async () => {
    start();
    open("/n/a.md", "saved", "mine");
    await changeOnDisk("/n/a.md");
    stop!();
    stop = null;
    read.resolve("theirs");
    await settle();
    expect(docs().findByPath("/n/a.md")).toMatchObject({ content: "mine", savedContent: "saved" });
    expect(onConflict).not.toHaveBeenCalled();
  });
});
