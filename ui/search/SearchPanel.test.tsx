import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TreeNode } from "../bridge";
import { cleanup, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { useEditorBridge } from "../stores/editorBridge";
import { resetExplorerForTests, useExplorerStore } from "../stores/explorerStore";
import { installFakeHost, removeFakeHost, type FakeHost } from "../test/fakeHost";
import { text } from "../text/catalogue";
import { SearchPanel } from "./SearchPanel";

let host: FakeHost;
let disk: Record<string, string>;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  disk = {};
  host.respond("fs.read_documents", (args) => (args.paths as string[]).map((p) => disk[p] ?? { error: "missing" }));
  host.respond("read_file", (args) => disk[args.path as string]);
  host.respond("write_file", (args) => {
    disk[args.path as string] = args.content as string;
    return null;
  });
});

afterEach(() => {
  cleanup();
  removeFakeHost();
  resetExplorerForTests();
  resetDocumentsForTests();
  useEditorBridge.getState().clear();
  vi.useRealTimers();
});

function workspace(files: Record<string, string>): void {
  disk = { ...files };
  const root: TreeNode = {
    path: "/w",
    name: "w",
    isDir: true,
    children: Object.keys(files).map((path) => ({ path, name: path.slice(3), isDir: false, children: [] })),
  };
  act(() => useExplorerStore.setState({ root }));
}

function type(label: string, value: string): void {
  const input = document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(300));
const shownText = () => document.body.textContent ?? "";
const pills = () => [...document.querySelectorAll("section > div > span:last-child")].map((s) => s.textContent);
const click = (button: Element) => act(() => (button as HTMLElement).click());
const buttonNamed = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === name)!;

describe("SearchPanel", () => {
  it("asks for a folder while none is open", () => {
    render(<SearchPanel onOpenFile={() => {}} />);
    expect(shownText()).toContain(text.search.noFolder);
  });

  it.each([
    ["one file of 80", { "/w/a.md": "hit\n".repeat(80) }, "50 matches in 1 file", ["50"], false],
    [
      "20 files of 30",
      Object.fromEntries(Array.from({ length: 20 }, (_, i) => [`/w/${String(i).padStart(2, "0")}.md`, "hit\n".repeat(30)])),
      "500 matches in 17 files",
      [...Array<string>(16).fill("30"), "20"],
      true,
    ],
  ])("shows %s with its pills, the count and the truncation line only at the cap", async (_name, files, count, expectedPills, truncated) => {
    workspace(files);
    render(<SearchPanel onOpenFile={() => {}} />);
    type(text.search.placeholder, "hit");
    expect(shownText()).toContain(text.search.searching);
    await settle();
    expect(shownText()).toContain(count);
    expect(pills()).toStrictEqual(expectedPills);
    expect(shownText().includes(text.search.tooMany)).toBe(truncated);
  });

  it("clears at once when the query is cleared, and the older search never shows", async () => {
    workspace({ "/w/a.md": "hit" });
    let answer: (value: unknown) => void = () => {};
    host.respond("fs.read_documents", () => new Promise((resolve) => (answer = resolve)));
    render(<SearchPanel onOpenFile={() => {}} />);
    type(text.search.placeholder, "hit");
    await settle();
    type(text.search.placeholder, "  ");
    expect(shownText()).not.toContain(text.search.searching);
    await act(async () => answer(["hit"]));
    await settle();
    expect(document.querySelector("section")).toBeNull();
    expect(shownText()).not.toContain("1 match");
  });

  it("asks before replacing, replaces, tells how many files changed and searches again", async () => {
    workspace({ "/w/a.md": "old\r\nold\r\n", "/w/b.md": "old" });
    render(<SearchPanel onOpenFile={() => {}} />);
    type(text.search.placeholder, "old");
    type(text.search.replacePlaceholder, "new");
    await settle();
    click(buttonNamed(text.search.replaceAll));
    expect(shownText()).toContain("Replace 3 matches?");
    click(buttonNamed(text.search.replaceCancel));
    expect(shownText()).not.toContain("Replace 3 matches?");
    click(buttonNamed(text.search.replaceAll));
    await act(async () => (buttonNamed(text.search.replaceApply) as HTMLElement).click());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(disk).toStrictEqual({ "/w/a.md": "new\r\nnew\r\n", "/w/b.md": "new" });
    expect(shownText()).toContain(text.search.replaceDone(2));
    await settle();
    expect(shownText()).toContain(text.search.noResults);
    // Changing the query takes the notice away.
    type(text.search.placeholder, "new");
    expect(shownText()).not.toContain(text.search.replaceDone(2));
  });

  it.each([
    // ms until the file is open, ms until the scroll
    ["at once", 0, 120],
    ["after a slow read", 400, 470],
  ])("opens the match's file and scrolls to its line when it is open %s", async (_name, openAfter, scrollAt) => {
    workspace({ "/w/a.md": "one\ntwo hit\n" });
    const scrollToLine = vi.fn();
    useEditorBridge.getState().register({ scrollToLine });
    act(() => void useDocumentStore.getState().openDocument("/w/other.md", "other.md", "x"));
    const onOpenFile = vi.fn((path: string) => {
      const open = () => useDocumentStore.getState().openDocument(path, "a.md", disk[path]);
      if (openAfter === 0) open();
      else setTimeout(open, openAfter);
    });
    render(<SearchPanel onOpenFile={onOpenFile} />);
    type(text.search.placeholder, "hit");
    await settle();
    click(document.querySelector("section button")!);
    expect(onOpenFile).toHaveBeenCalledWith("/w/a.md");
    await act(() => vi.advanceTimersByTimeAsync(scrollAt - 1));
    expect(scrollToLine).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(scrollToLine).toHaveBeenCalledWith(2);
    expect(scrollToLine).toHaveBeenCalledTimes(1);
  });
});
