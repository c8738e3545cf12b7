import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { TreeNode } from "../bridge";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { resetExplorerForTests, useExplorerStore } from "./explorerStore";

const explorer = () => useExplorerStore.getState();
const treeReads = () => host.calls.filter((call) => call.command === "read_dir_tree").map((call) => call.args.path);

function file(path: string): TreeNode {
  return { path, name: path.slice(path.lastIndexOf("/") + 1), isDir: false, children: [] };
}

function dir(path: string, children: TreeNode[] = []): TreeNode {
  return { path, name: path.slice(path.lastIndexOf("/") + 1), isDir: true, children };
}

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

const notes = dir("/notes", [dir("/notes/a", [file("/notes/a/x.md")]), dir("/notes/b"), file("/notes/c.md")]);
const work = dir("/work", [file("/work/plan.md")]);

let host: FakeHost;
/** The trees the fake host lists, by folder path; any other path fails as the host would. */
let disk: Record<string, TreeNode>;

beforeEach(() => {
  resetExplorerForTests();
  host = installFakeHost();
  disk = { "/notes": notes, "/work": work };
  host.respond("read_dir_tree", ({ path }) => {
    const tree = disk[String(path)];
    if (!tree) throw new Error(`Not a folder: ${String(path)}`);
    return tree;
  });
});

afterEach(() => {
  removeFakeHost();
  resetExplorerForTests();
});

describe("opening a folder", () => {
  it("starts with no folder, nothing loading and nothing expanded", () => {
    expect(explorer()).toMatchObject({ root: null, loading: false, error: null, expanded: {} });
  });

  it("shows loading while the host lists the folder, then the tree with only the root expanded", async () => {
    const answer = deferred<TreeNode>();
    host.respond("read_dir_tree", () => answer.promise);

    const opening = explorer().openFolder("/notes");
    expect(explorer()).toMatchObject({ loading: true, root: null });

    answer.resolve(notes);
    expect(await opening).toBe(true);
    expect(treeReads()).toEqual(["/notes"]);
    expect(explorer()).toMatchObject({ root: notes, loading: false, error: null, expanded: { "/notes": true } });
  });

  it.each([
    { case: "the same folder again", second: "/notes" },
    { case: "another folder", second: "/work" },
  ])("collapses every folder when it opens $case", async ({ second }) => {
    await explorer().openFolder("/notes");
    explorer().setExpanded("/notes/a", true);
    explorer().setExpanded("/notes/b", true);

    await explorer().openFolder(second);

    expect(explorer().expanded).toEqual({ [second]: true });
  });

  it("clears the last error when an open starts", async () => {
    await expect(explorer().openFolder("/missing")).rejects.toThrow();
    expect(explorer().error).not.toBeNull();

    const answer = deferred<TreeNode>();
    host.respond("read_dir_tree", () => answer.promise);
    const opening = explorer().openFolder("/notes");
    expect(explorer().error).toBeNull();
    answer.resolve(notes);
    await opening;
  });
});

describe("a folder that cannot be read", () => {
  it("keeps the folder that was open, records the host's text and rejects", async () => {
    await explorer().openFolder("/notes");
    explorer().setExpanded("/notes/a", true);

    await expect(explorer().openFolder("/missing")).rejects.toThrow("Not a folder: /missing");

    expect(explorer()).toMatchObject({
      root: notes,
      loading: false,
      error: "Not a folder: /missing",
      expanded: { "/notes": true, "/notes/a": true },
    });
  });

  it("leaves no folder open when none was open before", async () => {
    await expect(explorer().openFolder("/missing")).rejects.toThrow();
    expect(explorer()).toMatchObject({ root: null, loading: false, expanded: {} });
  });
});

describe("refreshing", () => {
  it("replaces the tree and keeps expanded folders expanded", async () => {
    await explorer().openFolder("/notes");
    explorer().setExpanded("/notes/a", true);
    const renamed = dir("/notes", [dir("/notes/a", [file("/notes/a/y.md")]), file("/notes/d.md")]);
    disk["/notes"] = renamed;

    await explorer().refresh();

    expect(treeReads()).toEqual(["/notes", "/notes"]);
    expect(explorer().root).toEqual(renamed);
    expect(explorer().expanded).toEqual({ "/notes": true, "/notes/a": true });
  });

  it("shows no loading state while it reads", async () => {
    await explorer().openFolder("/notes");
    const answer = deferred<TreeNode>();
    host.respond("read_dir_tree", () => answer.promise);

    const refreshing = explorer().refresh();
    expect(explorer().loading).toBe(false);
    answer.resolve(notes);
    await refreshing;
  });

  it("fails silently: the old tree stays, only the error is recorded", async () => {
    await explorer().openFolder("/notes");
    explorer().setExpanded("/notes/b", true);
    delete disk["/notes"];

    await expect(explorer().refresh()).resolves.toBeUndefined();

    expect(explorer()).toMatchObject({
      root: notes,
      loading: false,
      error: "Not a folder: /notes",
      expanded: { "/notes": true, "/notes/b": true },
    });
  });

  it("asks the host nothing while no folder is open", async () => {
    await explorer().refresh();
    expect(treeReads()).toEqual([]);
  });
});

describe("answers that arrive after a newer request", () => {
  it("an open overtaken by a later open changes nothing and resolves false", async () => {
    const first = deferred<TreeNode>();
    const second = deferred<TreeNode>();
    host.respond("read_dir_tree", ({ path }) => (path === "/notes" ? first.promise : second.promise));

    const opening = explorer().openFolder("/notes");
    const later = explorer().openFolder("/work");
    second.resolve(work);
    expect(await later).toBe(true);
    first.resolve(notes);

    expect(await opening).toBe(false);
    expect(explorer()).toMatchObject({ root: work, loading: false, expanded: { "/work": true } });
  });

  it("the failure of an overtaken open neither ends the later loading nor records an error", async () => {
    const first = deferred<TreeNode>();
    const second = deferred<TreeNode>();
    host.respond("read_dir_tree", ({ path }) => (path === "/notes" ? first.promise : second.promise));

    const opening = explorer().openFolder("/notes");
    const later = explorer().openFolder("/work");
    first.reject(new Error("gone"));

    expect(await opening).toBe(false);
    expect(explorer()).toMatchObject({ loading: true, error: null });
    second.resolve(work);
    await later;
  });

  it("a refresh does not bring back a folder that was replaced while it ran", async () => {
    await explorer().openFolder("/notes");
    const stale = deferred<TreeNode>();
    host.respond("read_dir_tree", ({ path }) => (path === "/notes" ? stale.promise : work));

    const refreshing = explorer().refresh();
    await explorer().openFolder("/work");
    stale.resolve(notes);
    await refreshing;

    expect(explorer().root).toEqual(work);
  });

  it("a refresh does not reopen a folder that was closed while it ran", async () => {
    await explorer().openFolder("/notes");
    const stale = deferred<TreeNode>();
    host.respond("read_dir_tree", () => stale.promise);

    const refreshing = explorer().refresh();
    explorer().closeFolder();
    stale.resolve(notes);
    await refreshing;

    expect(explorer().root).toBeNull();
  });

  it("an older refresh does not undo a newer one", async () => {
    await explorer().openFolder("/notes");
    const older = deferred<TreeNode>();
    const newer = dir("/notes", [file("/notes/new.md")]);
    let reads = 0;
    host.respond("read_dir_tree", () => (++reads === 1 ? older.promise : newer));

    const first = explorer().refresh();
    await explorer().refresh();
    older.resolve(notes);
    await first;

    expect(explorer().root).toEqual(newer);
  });
});

describe("expanding and collapsing", () => {
  it.each([
    { before: undefined, after: true },
    { before: false, after: true },
    { before: true, after: false },
  ])("toggling a folder whose entry is $before makes it $after", ({ before, after }) => {
    if (before !== undefined) explorer().setExpanded("/notes/a", before);
    explorer().toggleExpanded("/notes/a");
    expect(explorer().expanded["/notes/a"]).toBe(after);
  });

  it("changes only the folder it names", () => {
    explorer().setExpanded("/notes/a", true);
    explorer().setExpanded("/notes/b", true);
    explorer().setExpanded("/notes/b", false);
    explorer().toggleExpanded("/notes/c");
    expect(explorer().expanded).toEqual({ "/notes/a": true, "/notes/b": false, "/notes/c": true });
  });

  it("replaces the map rather than changing it in place", () => {
    const before = explorer().expanded;
    explorer().toggleExpanded("/notes/a");
    expect(before).toEqual({});
  });
});

describe("closing the folder", () => {
  it("forgets the tree, the expanded folders and the error", async () => {
    await explorer().openFolder("/notes");
    explorer().setExpanded("/notes/a", true);
    delete disk["/notes"];
    await explorer().refresh();
    expect(explorer().error).not.toBeNull();

    explorer().closeFolder();

    expect(explorer()).toMatchObject({ root: null, expanded: {}, error: null });
  });
});
