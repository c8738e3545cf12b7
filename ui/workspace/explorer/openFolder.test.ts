import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TreeNode } from "../../bridge";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { resetExplorerForTests, useExplorerStore } from "../../stores/explorerStore";
import { resetSettingsForTests, useSettingsStore } from "../../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { text } from "../../text/catalogue";
import { createDocumentActions } from "../documentActions";
import { restoreSession } from "../session";
import { explorerSessionFolder, openFolderFlow } from "./openFolder";

const explorer = () => useExplorerStore.getState();
const recentFolders = () => useSettingsStore.getState().recentFolders;
const callsOf = (command: string) => host.calls.filter((call) => call.command === command);

function folder(path: string, children: TreeNode[] = []): TreeNode {
  return { path, name: path.slice(path.lastIndexOf("/") + 1), isDir: true, children };
}

const notes = folder("/home/u/notes", [
  { path: "/home/u/notes/a.md", name: "a.md", isDir: false, children: [] },
]);
const work = folder("/home/u/work");

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
/** What the folder picker answers: a path, or null for a cancelled picker. */
let picked: string | null;

beforeEach(() => {
  resetExplorerForTests();
  resetSettingsForTests();
  resetDocumentsForTests();
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
  picked = null;
  host.respond("dialog.open", () => picked);
  host.respond("read_dir_tree", ({ path }) => {
    const tree = [notes, work].find((candidate) => candidate.path === path);
    if (!tree) throw new Error("No such folder");
    return tree;
  });
});

afterEach(() => {
  removeFakeHost();
  resetExplorerForTests();
  resetSettingsForTests();
  resetDocumentsForTests();
});

describe("the open-folder flow", () => {
  it("asks for one folder under the catalogue's title", async () => {
    await openFolderFlow(notifyError);

    expect(text.dialogs.openFolderTitle).toBe("Select a folder");
    expect(callsOf("dialog.open")).toEqual([
      { command: "dialog.open", args: { title: "Select a folder", directory: true, multiple: false } },
    ]);
  });

  it("opens the chosen folder and puts it first in the recent folders under its name", async () => {
    useSettingsStore.getState().pushRecentFolder({ path: "/home/u/work", name: "work" });
    useSettingsStore.getState().pushRecentFolder({ path: "/home/u/notes", name: "notes" });
    useSettingsStore.getState().pushRecentFolder({ path: "/older", name: "older" });
    picked = "/home/u/notes";

    await openFolderFlow(notifyError);

    expect(explorer().root).toEqual(notes);
    expect(recentFolders()).toEqual([
      { path: "/home/u/notes", name: "notes" },
      { path: "/older", name: "older" },
      { path: "/home/u/work", name: "work" },
    ]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("does nothing at all when the picker is cancelled", async () => {
    await openFolderFlow(notifyError);

    expect(callsOf("read_dir_tree")).toEqual([]);
    expect(explorer().loading).toBe(false);
    expect(recentFolders()).toEqual([]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it.each([
    { case: "the folder cannot be read", picker: () => "/home/u/gone" },
    {
      case: "the picker itself fails",
      picker: () => {
        throw new Error("dialog service unavailable");
      },
    },
  ])("shows the read-folder toast and keeps the open folder when $case", async ({ picker }) => {
    picked = "/home/u/notes";
    await openFolderFlow(notifyError);
    host.respond("dialog.open", picker);

    await openFolderFlow(notifyError);

    expect(notifyError.mock.calls).toEqual([["Could not read that folder."]]);
    expect(text.errors.readFolder).toBe("Could not read that folder.");
    expect(explorer()).toMatchObject({ root: notes, loading: false });
    expect(recentFolders()).toEqual([{ path: "/home/u/notes", name: "notes" }]);
  });

  it("adds no recent folder when a later open took the folder's place while it was read", async () => {
    let answer!: (tree: TreeNode) => void;
    host.respond("read_dir_tree", ({ path }) =>
      path === notes.path ? new Promise<TreeNode>((resolve) => (answer = resolve)) : work,
    );
    picked = "/home/u/notes";

    const flow = openFolderFlow(notifyError);
    await vi.waitFor(() => expect(callsOf("read_dir_tree")).toHaveLength(1));
    await explorerSessionFolder.openFolder("/home/u/work");
    answer(notes);
    await flow;

    expect(explorer().root).toEqual(work);
    expect(recentFolders()).toEqual([]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("leaves the open documents as they are", async () => {
    const store = useDocumentStore.getState();
    const first = store.openDocument("/elsewhere/one.md", "one.md", "1");
    store.createDocument("Untitled", "");
    store.setActive(first);
    const before = useDocumentStore.getState().documents;
    picked = "/home/u/work";

    await openFolderFlow(notifyError);

    expect(useDocumentStore.getState().documents).toBe(before);
    expect(useDocumentStore.getState().activeId).toBe(first);
  });

  it("is what the document actions run as their open-folder flow", async () => {
    const actions = createDocumentActions(notifyError, { openFolder: () => openFolderFlow(notifyError) });
    picked = "/home/u/work";

    await actions.openFolder();

    expect(explorer().root).toEqual(work);
  });
});

describe("the session's folder", () => {
  it("opens a folder without the picker, a toast or a recent entry", async () => {
    await explorerSessionFolder.openFolder("/home/u/notes");

    expect(callsOf("dialog.open")).toEqual([]);
    expect(explorer().root).toEqual(notes);
    expect(explorerSessionFolder.getFolderPath()).toBe("/home/u/notes");
    expect(recentFolders()).toEqual([]);
  });

  it("rejects when the folder cannot be read, so a restore at start leaves no folder open", async () => {
    await expect(explorerSessionFolder.openFolder("/home/u/gone")).rejects.toThrow();

    await restoreSession({ folderPath: "/home/u/gone", tabs: [], activePath: null }, (path) =>
      explorerSessionFolder.openFolder(path),
    );

    expect(explorerSessionFolder.getFolderPath()).toBeNull();
    expect(explorer().loading).toBe(false);
    expect(recentFolders()).toEqual([]);
  });

  it("tells subscribers when the open folder changes, and only then", async () => {
    const listener = vi.fn();
    const stop = explorerSessionFolder.subscribe(listener);

    await explorerSessionFolder.openFolder("/home/u/notes");
    expect(listener).toHaveBeenCalledTimes(1);

    explorer().toggleExpanded("/home/u/notes/sub");
    await explorer().refresh();
    await expect(explorerSessionFolder.openFolder("/home/u/gone")).rejects.toThrow();
    expect(listener).toHaveBeenCalledTimes(1);

    await explorerSessionFolder.openFolder("/home/u/work");
    expect(listener).toHaveBeenCalledTimes(2);

    stop();
    explorer().closeFolder();
    expect(listener).toHaveBeenCalledTimes(2);
  });
});
