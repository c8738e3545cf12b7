import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../components/testRender";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { WelcomeScreen, type WelcomeScreenProps } from "./WelcomeScreen";

const buttonNamed = (label: string) =>
  Array.from(document.querySelectorAll<HTMLButtonElement>("button")).find((button) => button.textContent === label)!;
const recentRows = () =>
  Array.from(document.querySelectorAll<HTMLButtonElement>('[role="group"][aria-label="Recent"] button'));
const columns = () => Array.from(document.querySelectorAll("[role='group'] h2")).map((heading) => heading.textContent);

function showWelcome(): WelcomeScreenProps {
  const props: WelcomeScreenProps = {
    onOpenFolder: vi.fn(),
    onOpenFile: vi.fn(),
    onNewDocument: vi.fn(),
    onNewFromTemplate: vi.fn(),
    onOpenHelp: vi.fn(),
    onOpenRecent: vi.fn(),
  };
  render(<WelcomeScreen {...props} />);
  return props;
}

function pushRecentFiles(count: number) {
  for (let index = 1; index <= count; index += 1) {
    useSettingsStore.getState().pushRecentFile({ path: `/notes/n${index}.md`, name: `n${index}.md` });
  }
}

beforeEach(resetSettingsForTests);
afterEach(cleanup);

describe("ways to start", () => {
  it.each<[string, keyof WelcomeScreenProps]>([
    ["Open a Folder", "onOpenFolder"],
    ["Open a File", "onOpenFile"],
    ["New Document", "onNewDocument"],
    ["New from Template…", "onNewFromTemplate"],
    ["View all features & shortcuts", "onOpenHelp"],
  ])("%s calls its own flow and no other", (label, flow) => {
    const props = showWelcome();
    act(() => buttonNamed(label).click());
    for (const [name, callback] of Object.entries(props)) {
      expect(callback, name).toHaveBeenCalledTimes(name === flow ? 1 : 0);
    }
  });

  it("introduces the product with its heading, line and capabilities", () => {
    showWelcome();
    expect(document.querySelector("h1")!.textContent).toBe("Tindra Markdown");
    expect(document.body.textContent).toContain("Write, review, and publish Markdown without leaving your workspace.");
    const pills = document.querySelectorAll('[aria-label="Product capabilities"] li');
    expect(Array.from(pills).map((pill) => pill.textContent)).toEqual(["Live preview", "Local-first", "HTML · PDF · Word"]);
  });
});

describe("recent files", () => {
  it("shows only the shortcut column while there are no recent files", () => {
    showWelcome();
    expect(columns()).toEqual(["Keyboard shortcuts"]);
  });

  it("lists the five most recent of eight, newest first, each with its path as tooltip", () => {
    pushRecentFiles(8);
    showWelcome();
    expect(columns()).toEqual(["Recent", "Keyboard shortcuts"]);
    expect(recentRows().map((row) => [row.textContent, row.title])).toEqual([
      ["n8.md", "/notes/n8.md"],
      ["n7.md", "/notes/n7.md"],
      ["n6.md", "/notes/n6.md"],
      ["n5.md", "/notes/n5.md"],
      ["n4.md", "/notes/n4.md"],
    ]);
  });

  it("opens a recent file by its path", () => {
    pushRecentFiles(2);
    const props = showWelcome();
    act(() => recentRows()[1].click());
    expect(props.onOpenRecent).toHaveBeenCalledWith("/notes/n1.md");
  });

  it("follows the recent list as it changes", () => {
    showWelcome();
    act(() => pushRecentFiles(1));
    expect(recentRows().map((row) => row.textContent)).toEqual(["n1.md"]);
  });
});

describe("key combinations", () => {
  it("lists the five combinations with their labels, in order", () => {
    showWelcome();
    const rows = Array.from(document.querySelectorAll('[role="group"][aria-label="Keyboard shortcuts"] li')).map((row) => [
      row.querySelector("kbd")!.textContent,
      row.querySelector("span")!.textContent,
    ]);
    expect(rows).toEqual([
      ["Ctrl / ⌘ + O", "Open Folder"],
      ["Ctrl / ⌘ + Shift + O", "Open File"],
      ["Ctrl / ⌘ + N", "New File"],
      ["Ctrl / ⌘ + S", "Save"],
      ["Ctrl / ⌘ + B", "Toggle Sidebar"],
    ]);
  });
});
