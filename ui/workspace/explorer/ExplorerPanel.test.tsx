import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TreeNode } from "../../bridge";
import { cleanup, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { resetExplorerForTests, useExplorerStore } from "../../stores/explorerStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { ExplorerPanel } from "./ExplorerPanel";

function file(path: string): TreeNode {
  return { path, name: path.slice(path.lastIndexOf("/") + 1), isDir: false, children: [] };
}

function dir(path: string, children: TreeNode[] = []): TreeNode {
  return { path, name: path.slice(path.lastIndexOf("/") + 1), isDir: true, children };
}

const notes = dir("/notes", [
  dir("/notes/guides", [dir("/notes/guides/deep", [file("/notes/guides/deep/z.md")]), file("/notes/guides/g.md")]),
  file("/notes/readme.md"),
  file("/notes/todo.md"),
]);

let host: FakeHost;
let onOpenFolder: ReturnType<typeof vi.fn<() => void>>;
let onOpenFile: ReturnType<typeof vi.fn<(path: string) => void>>;

beforeEach(() => {
  resetExplorerForTests();
  resetDocumentsForTests();
  host = installFakeHost();
  onOpenFolder = vi.fn<() => void>();
  onOpenFile = vi.fn<(path: string) => void>();
});

afterEach(() => {
  cleanup();
  removeFakeHost();
  resetExplorerForTests();
  resetDocumentsForTests();
});

function renderPanel() {
  return render(<ExplorerPanel onOpenFolder={onOpenFolder} onOpenFile={onOpenFile} />);
}

/** Puts the store into `state`, as its actions would, while the panel is mounted. */
function setExplorer(state: Partial<ReturnType<typeof useExplorerStore.getState>>) {
  act(() => useExplorerStore.setState(state));
}

function showFolder(root: TreeNode, expanded: Record<string, boolean> = { [root.path]: true }) {
  setExplorer({ root, expanded, loading: false });
}

const nav = () => document.querySelector<HTMLElement>('nav[aria-label="Explorer"]')!;
const heading = () => nav().querySelector("h2")!.textContent;
const headerButtons = () =>
  [...nav().querySelectorAll<HTMLButtonElement>("h2 + * button")].map((button) => button.getAttribute("aria-label"));
const body = () => nav().querySelector("h2")!.parentElement!.nextElementSibling as HTMLElement;
const items = () => [...document.querySelectorAll<HTMLElement>('[role="treeitem"]')];
const rowNames = () => items().map((item) => item.querySelector("button")!.textContent);
const item = (name: string) => items().find((entry) => entry.querySelector("button")!.textContent === name)!;
const row = (name: string) => item(name).querySelector("button")!;
const iconsOf = (name: string) =>
  [...row(name).querySelectorAll("svg")].map((svg) => svg.getAttribute("data-icon"));
const selectedNames = () =>
  items()
    .filter((entry) => entry.getAttribute("aria-selected") === "true")
    .map((entry) => entry.querySelector("button")!.textContent);

function click(target: HTMLElement) {
  act(() => target.click());
}

describe("the header", () => {
  it.each([
    { case: "no folder is open", root: null, title: "Explorer", buttons: ["Open Folder"] },
    { case: "a folder is open", root: notes, title: "notes", buttons: ["Retry", "Open Folder"] },
    { case: "an empty folder is open", root: dir("/empty"), title: "empty", buttons: ["Retry", "Open Folder"] },
  ])("when $case shows $title and the buttons $buttons", ({ root, title, buttons }) => {
    renderPanel();
    setExplorer({ root });

    expect(heading()).toBe(title);
    expect(headerButtons()).toEqual(buttons);
  });

  it("starts the open-folder flow from its open-folder button", () => {
    renderPanel();
    click(nav().querySelector<HTMLButtonElement>('button[aria-label="Open Folder"]')!);
    expect(onOpenFolder).toHaveBeenCalledTimes(1);
  });

  it("reads the open folder again from its refresh button, keeping expanded folders open", async () => {
    const renamed = dir("/notes", [dir("/notes/guides", [file("/notes/guides/new.md")])]);
    host.respond("read_dir_tree", () => renamed);
    renderPanel();
    showFolder(notes, { "/notes": true, "/notes/guides": true });

    await act(async () => nav().querySelector<HTMLButtonElement>('button[aria-label="Retry"]')!.click());

    expect(host.calls).toEqual([{ command: "read_dir_tree", args: { path: "/notes" } }]);
    expect(rowNames()).toEqual(["guides", "new.md"]);
  });
});

describe("the body", () => {
  it("with no folder shows the empty state whose button starts the open-folder flow", () => {
    renderPanel();

    expect([...body().querySelectorAll("p")].map((p) => p.textContent)).toEqual([
      "No folder open",
      "Open a folder to browse your Markdown files.",
    ]);
    const button = body().querySelector("button")!;
    expect(button.textContent).toBe("Open Folder");
    expect(button.querySelector("svg")!.getAttribute("data-icon")).toBe("folder-open");
    click(button);
    expect(onOpenFolder).toHaveBeenCalledTimes(1);
  });

  it("with a folder that has no documents says so instead of a tree", () => {
    renderPanel();
    showFolder(dir("/empty"));

    expect(body().textContent).toBe("No Markdown files found in this folder.");
    expect(document.querySelector('[role="tree"]')).toBeNull();
  });

  it.each([
    { case: "no folder was open", root: null },
    { case: "another folder is open", root: notes },
  ])("while loading when $case holds only the loading mark", ({ root }) => {
    renderPanel();
    setExplorer({ root, loading: true });

    expect(body().textContent).toBe("…");
    expect(body().querySelector("button, [role='tree']")).toBeNull();
  });

  it("with a folder shows the root's children as the rows of a tree, every folder collapsed", () => {
    renderPanel();
    showFolder(notes);

    expect(document.querySelectorAll('[role="tree"]')).toHaveLength(1);
    expect(rowNames()).toEqual(["guides", "readme.md", "todo.md"]);
    expect(document.querySelector('[role="group"]')).toBeNull();
  });
});

describe("rows", () => {
  it.each([
    { name: "guides", expanded: false, icons: ["chevron-right", "folder"] },
    { name: "guides", expanded: true, icons: ["chevron-down", "folder-open"] },
    { name: "readme.md", expanded: false, icons: ["markdown"] },
  ])("$name with expanded=$expanded shows the icons $icons", ({ name, expanded, icons }) => {
    renderPanel();
    showFolder(notes, { "/notes/guides": expanded });

    expect(iconsOf(name)).toEqual(icons);
  });

  it("give a file row the chevron's width as empty space and the name as its tooltip", () => {
    renderPanel();
    showFolder(notes);

    const first = row("readme.md").firstElementChild!;
    expect(first.tagName).toBe("SPAN");
    expect(first.getAttribute("aria-hidden")).toBe("true");
    expect(row("readme.md").title).toBe("readme.md");
    expect(row("guides").title).toBe("");
  });

  it("carry their depth for the indentation, counting the root's children as 0", () => {
    renderPanel();
    showFolder(notes, { "/notes/guides": true, "/notes/guides/deep": true });

    const depths = items().map((entry) => [
      entry.querySelector("button")!.textContent,
      entry.querySelector("button")!.style.getPropertyValue("--depth"),
    ]);
    expect(depths).toEqual([
      ["guides", "0"],
      ["deep", "1"],
      ["z.md", "2"],
      ["g.md", "1"],
      ["readme.md", "0"],
      ["todo.md", "0"],
    ]);
  });
});

describe("expanding and collapsing", () => {
  it("a click on a folder row opens a nested group one level deeper, a second click removes it", () => {
    renderPanel();
    showFolder(notes);

    expect(item("guides").getAttribute("aria-expanded")).toBe("false");
    click(row("guides"));

    expect(item("guides").getAttribute("aria-expanded")).toBe("true");
    const group = item("guides").querySelector(':scope > [role="group"]')!;
    expect([...group.children].map((child) => child.querySelector("button")!.textContent)).toEqual([
      "deep",
      "g.md",
    ]);
    expect(useExplorerStore.getState().expanded["/notes/guides"]).toBe(true);

    click(row("guides"));

    expect(item("guides").getAttribute("aria-expanded")).toBe("false");
    expect(item("guides").querySelector('[role="group"]')).toBeNull();
    expect(rowNames()).toEqual(["guides", "readme.md", "todo.md"]);
  });

  it("a collapsed folder hides its expanded subfolders and shows them again when reopened", () => {
    renderPanel();
    showFolder(notes, { "/notes/guides": true, "/notes/guides/deep": true });

    click(row("guides"));
    expect(rowNames()).toEqual(["guides", "readme.md", "todo.md"]);
    click(row("guides"));
    expect(rowNames()).toEqual(["guides", "deep", "z.md", "g.md", "readme.md", "todo.md"]);
  });

  it("a click on a folder row opens no file", () => {
    renderPanel();
    showFolder(notes);
    click(row("guides"));
    expect(onOpenFile).not.toHaveBeenCalled();
  });
});

describe("opening files", () => {
  it("a click on a file row hands its path to the open-file callback", () => {
    renderPanel();
    showFolder(notes, { "/notes/guides": true });

    click(row("g.md"));

    expect(onOpenFile.mock.calls).toEqual([["/notes/guides/g.md"]]);
    expect(useExplorerStore.getState().expanded["/notes/guides"]).toBe(true);
  });
});

describe("the active file", () => {
  it.each([
    {
      case: "its document is the active tab",
      open: ["/notes/todo.md"],
      active: "/notes/todo.md",
      selected: ["todo.md"],
    },
    {
      case: "another document is active",
      open: ["/notes/todo.md", "/notes/readme.md"],
      active: "/notes/readme.md",
      selected: ["readme.md"],
    },
    { case: "the active path differs in case only", open: ["/notes/TODO.md"], active: "/notes/TODO.md", selected: [] },
    {
      case: "the active path uses other separators",
      open: ["\\notes\\todo.md"],
      active: "\\notes\\todo.md",
      selected: [],
    },
  ])("highlights the rows $selected when $case", ({ open, active, selected }) => {
    const store = useDocumentStore.getState();
    const ids = open.map((path) => store.openDocument(path, path, ""));
    store.setActive(ids[open.indexOf(active)]);
    renderPanel();
    showFolder(notes);

    expect(selectedNames()).toEqual(selected);
  });

  it("follows the active tab, and an untitled tab removes every highlight", () => {
    renderPanel();
    showFolder(notes);
    const store = useDocumentStore.getState();

    let id = "";
    act(() => {
      id = store.openDocument("/notes/readme.md", "readme.md", "");
    });
    expect(selectedNames()).toEqual(["readme.md"]);
    expect(row("readme.md").className).not.toBe(row("todo.md").className);

    act(() => {
      store.createDocument("Untitled", "");
    });
    expect(selectedNames()).toEqual([]);

    act(() => store.setActive(id));
    expect(selectedNames()).toEqual(["readme.md"]);
  });

  it("does not expand a folder to reveal the active file", () => {
    useDocumentStore.getState().openDocument("/notes/guides/g.md", "g.md", "");
    renderPanel();
    showFolder(notes);

    expect(rowNames()).toEqual(["guides", "readme.md", "todo.md"]);
    expect(selectedNames()).toEqual([]);
  });

  it("marks only file rows as selectable", () => {
    renderPanel();
    showFolder(notes, { "/notes/guides": true });

    expect(item("guides").hasAttribute("aria-selected")).toBe(false);
    expect(item("g.md").getAttribute("aria-selected")).toBe("false");
    expect(item("g.md").hasAttribute("aria-expanded")).toBe(false);
  });
});
