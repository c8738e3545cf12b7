import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  isDirty,
  resetDocumentsForTests,
  UNSAVED_CONTENT,
  useDocumentStore,
  type DocumentRecord,
  type DocumentState,
} from "./documentStore";
import { registerPendingEdits } from "./pendingEdits";

const store = (): DocumentState => useDocumentStore.getState();
const names = () => store().documents.map((record) => record.name);
const activeName = () => store().getActive()?.name ?? null;

/** A tab to put in the store: a file "/n/<name>.md" named `name`, or untitled; clean unless dirty. */
interface TabSpec {
  name: string;
  dirty?: boolean;
  untitled?: boolean;
}

/** Opens the tabs in order, then activates the one named `active` (the last one otherwise). */
function seed(specs: readonly (TabSpec | string)[], active?: string): Map<string, string> {
  const ids = new Map<string, string>();
  for (const entry of specs) {
    const spec = typeof entry === "string" ? { name: entry } : entry;
    const id = spec.untitled
      ? store().createDocument(spec.name, "text")
      : store().openDocument(`/n/${spec.name}.md`, spec.name, "text");
    if (spec.dirty) store().setContent(id, "edited");
    ids.set(spec.name, id);
  }
  if (active !== undefined) store().setActive(ids.get(active)!);
  return ids;
}

beforeEach(resetDocumentsForTests);
afterEach(resetDocumentsForTests);

describe("document ids", () => {
  it("are doc-, the time in ms, - and a counter that grows by one for every id", () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_123);
    const first = store().openDocument("/n/a.md", "a.md", "");
    const second = store().createDocument("Untitled", "");
    const third = store().openDocument("/n/b.md", "b.md", "");
    expect([first, second, third]).toEqual([
      "doc-1700000000123-0",
      "doc-1700000000123-1",
      "doc-1700000000123-2",
    ]);
  });

  it("are not made again when an open path is only activated", () => {
    vi.spyOn(Date, "now").mockReturnValue(5);
    store().openDocument("/n/a.md", "a.md", "");
    store().openDocument("/n/a.md", "a.md", "");
    expect(store().createDocument("Untitled", "")).toBe("doc-5-1");
  });
});

describe("opening and creating", () => {
  it("opens a file as a clean split record at the end and activates it", () => {
    seed(["a"]);
    const id = store().openDocument("/n/b.md", "b.md", "# B\n");
    expect(store().documents[1]).toEqual({
      id,
      path: "/n/b.md",
      name: "b.md",
      content: "# B\n",
      savedContent: "# B\n",
      mode: "split",
    });
    expect(store().activeId).toBe(id);
    expect(isDirty(store().documents[1])).toBe(false);
  });

  it("only activates a path that is already open, keeping its text", () => {
    const ids = seed([{ name: "a", dirty: true }, "b"]);
    const id = store().openDocument("/n/a.md", "other name", "text from disk");
    expect(id).toBe(ids.get("a"));
    expect(store().documents).toHaveLength(2);
    expect(store().activeId).toBe(id);
    expect(store().documents[0]).toMatchObject({ name: "a", content: "edited" });
  });

  it("creates an untitled split record, dirty at once, and activates it", () => {
    seed(["a"]);
    const id = store().createDocument("Untitled", "# Untitled\n");
    expect(store().documents[1]).toEqual({
      id,
      path: null,
      name: "Untitled",
      content: "# Untitled\n",
      savedContent: UNSAVED_CONTENT,
      mode: "split",
    });
    expect(UNSAVED_CONTENT).toBe("\u0000");
    expect(store().activeId).toBe(id);
  });

  it.each([
    { edit: "typed text", text: "# Untitled\nmore" },
    { edit: "an emptied text", text: "" },
  ])("keeps a new document dirty after $edit", ({ text }) => {
    const id = store().createDocument("Untitled", "# Untitled\n");
    store().setContent(id, text);
    expect(isDirty(store().getActive()!)).toBe(true);
  });
});

describe("changing records", () => {
  it("replaces a changed record by a new one and leaves the old value alone", () => {
    const ids = seed(["a"]);
    const before = store().documents[0];
    store().setContent(ids.get("a")!, "new");
    store().setMode(ids.get("a")!, "source");
    expect(before).toMatchObject({ content: "text", mode: "split" });
    expect(store().documents[0]).toMatchObject({ content: "new", savedContent: "text", mode: "source" });
    expect(store().documents[0]).not.toBe(before);
  });

  it("makes another record active", () => {
    const ids = seed(["a", "b"]);
    store().setActive(ids.get("a")!);
    expect(activeName()).toBe("a");
  });

  it.each([
    { change: "a mode switch", run: (ids: Map<string, string>) => store().setMode(ids.get("a")!, "wysiwyg") },
    { change: "a tab switch", run: (ids: Map<string, string>) => store().setActive(ids.get("b")!) },
  ])("takes the editors' unreported keystrokes before $change", ({ run }) => {
    const ids = seed(["a", "b"], "a");
    const seen: { mode: string; active: string | null }[] = [];
    const stop = registerPendingEdits(() => {
      seen.push({ mode: store().documents[0].mode, active: activeName() });
      store().setContent(ids.get("a")!, "latest keystroke");
    });
    try {
      run(ids);
    } finally {
      stop();
    }
    expect(seen).toEqual([{ mode: "split", active: "a" }]);
    expect(store().documents[0].content).toBe("latest keystroke");
  });

  it("marks saved with the written text, path and name", () => {
    const id = store().createDocument("Untitled", "hello");
    store().markSaved(id, "/n/hello.md", "hello.md", "hello");
    expect(store().documents[0]).toMatchObject({
      path: "/n/hello.md",
      name: "hello.md",
      savedContent: "hello",
    });
    expect(isDirty(store().documents[0])).toBe(false);
  });

  it("stays dirty when the text moved on while the write ran", () => {
    const id = store().createDocument("Untitled", "hello");
    store().setContent(id, "hello world");
    store().markSaved(id, "/n/hello.md", "hello.md", "hello");
    expect(isDirty(store().documents[0])).toBe(true);
  });

  it("reloads every record of a path from disk, leaving the others alone", () => {
    seed([{ name: "a", dirty: true }, { name: "b", dirty: true }]);
    store().reloadFromDisk("/n/a.md", "from disk");
    expect(store().documents.map(({ content, savedContent }) => [content, savedContent])).toEqual([
      ["from disk", "from disk"],
      ["edited", "text"],
    ]);
  });

  it.each<{ action: string; run: (ids: Map<string, string>) => void }>([
    { action: "setContent with the same text", run: (ids) => store().setContent(ids.get("a")!, "text") },
    { action: "setContent of an unknown id", run: () => store().setContent("doc-0-99", "x") },
    { action: "setMode with the same mode", run: (ids) => store().setMode(ids.get("a")!, "split") },
    { action: "setActive of the active record", run: (ids) => store().setActive(ids.get("b")!) },
    { action: "setActive of an unknown id", run: () => store().setActive("doc-0-99") },
    { action: "markSaved of an unknown id", run: () => store().markSaved("doc-0-99", "/x.md", "x.md", "") },
    { action: "reloadFromDisk of a path not open", run: () => store().reloadFromDisk("/n/z.md", "") },
    { action: "closeDocument of an unknown id", run: () => store().closeDocument("doc-0-99") },
    { action: "moveDocument to the same index", run: () => store().moveDocument(1, 1) },
  ])("changes nothing and notifies no one for $action", ({ run }) => {
    const ids = seed(["a", "b"]);
    const before = store();
    const listener = vi.fn();
    const unsubscribe = useDocumentStore.subscribe(listener);
    run(ids);
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
    expect(store()).toBe(before);
  });
});

describe("closing", () => {
  it.each([
    { tabs: ["a", "b", "c"], active: "b", close: "b", left: ["a", "c"], nowActive: "c" },
    { tabs: ["a", "b", "c"], active: "c", close: "c", left: ["a", "b"], nowActive: "b" },
    { tabs: ["a", "b", "c"], active: "a", close: "a", left: ["b", "c"], nowActive: "b" },
    { tabs: ["a"], active: "a", close: "a", left: [], nowActive: null },
    { tabs: ["a", "b", "c"], active: "a", close: "c", left: ["a", "b"], nowActive: "a" },
    { tabs: ["a", "b", "c"], active: "c", close: "a", left: ["b", "c"], nowActive: "c" },
  ])("closing $close of $tabs with $active active leaves $left, $nowActive active", (c) => {
    const ids = seed(c.tabs, c.active);
    store().closeDocument(ids.get(c.close)!);
    expect(names()).toEqual(c.left);
    expect(activeName()).toBe(c.nowActive);
  });

  it("closes a dirty document without asking", () => {
    const ids = seed([{ name: "a", dirty: true }]);
    store().closeDocument(ids.get("a")!);
    expect(store().documents).toEqual([]);
  });

  const mixed: TabSpec[] = [
    { name: "a" },
    { name: "b", dirty: true },
    { name: "c" },
    { name: "u", untitled: true },
    { name: "d" },
  ];

  it.each([
    { keep: "c", active: "a", left: ["b", "c", "u"], nowActive: "c" },
    { keep: "b", active: "d", left: ["b", "u"], nowActive: "b" },
    { keep: "d", active: "d", left: ["b", "u", "d"], nowActive: "d" },
  ])("Close Others of $keep leaves $left with $nowActive active", (c) => {
    const ids = seed(mixed, c.active);
    store().closeOthers(ids.get(c.keep)!);
    expect(names()).toEqual(c.left);
    expect(activeName()).toBe(c.nowActive);
  });

  it("Close Others of a record no longer open activates the first remaining one", () => {
    seed(mixed, "a");
    store().closeOthers("doc-0-99");
    expect(names()).toEqual(["b", "u"]);
    expect(activeName()).toBe("b");
  });

  it.each([
    { tabs: mixed, active: "d", left: ["b", "u"], nowActive: "b" },
    { tabs: mixed, active: "u", left: ["b", "u"], nowActive: "b" },
    { tabs: [{ name: "a" }, { name: "b" }], active: "a", left: [], nowActive: null },
  ])("Close All keeps only the dirty documents $left", (c) => {
    seed(c.tabs, c.active);
    store().closeAll();
    expect(names()).toEqual(c.left);
    expect(activeName()).toBe(c.nowActive);
  });

  it("keeps the unsaved text of every document Close All leaves open", () => {
    seed([{ name: "a", dirty: true }, { name: "b", dirty: true }, "c"]);
    store().closeAll();
    expect(store().documents.map((record) => record.content)).toEqual(["edited", "edited"]);
  });
});

describe("moving tabs", () => {
  it.each([
    { from: 0, to: 2, order: ["b", "c", "a"] },
    { from: 2, to: 0, order: ["c", "a", "b"] },
    { from: 1, to: 2, order: ["a", "c", "b"] },
    { from: 1, to: 1, order: ["a", "b", "c"] },
    { from: 1, to: 5, order: ["a", "b", "c"] },
    { from: 3, to: 0, order: ["a", "b", "c"] },
    { from: -1, to: 0, order: ["a", "b", "c"] },
    { from: 0, to: 1.5, order: ["a", "b", "c"] },
  ])("moving $from to $to gives $order", ({ from, to, order }) => {
    seed(["a", "b", "c"], "b");
    store().moveDocument(from, to);
    expect(names()).toEqual(order);
    expect(activeName()).toBe("b");
  });
});

describe("queries", () => {
  const record = (content: string, savedContent: string): DocumentRecord => ({
    id: "doc-1-0",
    path: null,
    name: "x",
    content,
    savedContent,
    mode: "split",
  });

  it.each([
    { content: "a", saved: "a", dirty: false },
    { content: "a", saved: "b", dirty: true },
    { content: "a", saved: "a ", dirty: true },
    { content: "A", saved: "a", dirty: true },
    { content: "", saved: "", dirty: false },
    { content: "", saved: UNSAVED_CONTENT, dirty: true },
  ])("isDirty of $content against $saved is $dirty", ({ content, saved, dirty }) => {
    expect(store().isDirty(record(content, saved))).toBe(dirty);
    expect(isDirty(record(content, saved))).toBe(dirty);
  });

  it("finds the record of exactly a path", () => {
    const ids = seed(["a", "b"]);
    expect(store().findByPath("/n/b.md")?.id).toBe(ids.get("b"));
    expect(store().findByPath("/n/B.md")).toBeUndefined();
    expect(store().findByPath("/n/b.md ")).toBeUndefined();
  });

  it("has no active record before anything is opened", () => {
    expect(store().getActive()).toBeNull();
    expect(store().activeId).toBeNull();
  });
});
