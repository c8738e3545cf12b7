import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { TreeNode } from "../../bridge";
import { cleanup, key, press, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { resetSettingsForTests, useSettingsStore } from "../../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { TemplateChooser } from "./TemplateChooser";

const NOW = new Date(2026, 2, 7, 9, 5, 30);
const TODAY = NOW.toLocaleDateString();
const CLOCK = NOW.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const cardsIn = (grid: string) => Array.from(document.querySelectorAll<HTMLElement>(`[data-testid="${grid}"] > button`));
const builtInCards = () => cardsIn("built-in-templates");
const customCards = () => cardsIn("custom-templates");
const cardNamed = (name: string) =>
  [...builtInCards(), ...customCards()].find((card) => card.querySelector("span + span")?.textContent === name)!;
const buttonNamed = (label: string) =>
  Array.from(dialog()!.querySelectorAll<HTMLButtonElement>("button")).find((button) => button.textContent === label)!;
const documents = () => useDocumentStore.getState().documents;

// Host answers arrive as microtasks; one macrotask turn lets every started request finish.
const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

const file = (path: string): TreeNode => ({ path, name: path.split("/").pop()!, isDir: false, children: [] });
const folderTree = (path: string, files: string[]): TreeNode => ({
  path,
  name: path.split("/").pop()!,
  isDir: true,
  children: files.map((name) => file(`${path}/${name}`)),
});

function show(onClose = vi.fn()) {
  const view = render(<TemplateChooser open onClose={onClose} />);
  return { onClose, view };
}

let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  resetSettingsForTests();
  resetDocumentsForTests();
  host = installFakeHost();
});
afterEach(() => {
  cleanup();
  removeFakeHost();
  vi.useRealTimers();
});

describe("the chooser's built-in templates", () => {
  it("shows the title, the group titles and one card per built-in template with name and description", () => {
    show();
    expect(dialog()!.querySelector("h2")!.textContent).toBe("New from Template");
    expect(Array.from(dialog()!.querySelectorAll("h3")).map((h) => h.textContent)).toEqual(["Templates", "Your templates"]);
    expect(builtInCards().map((card) => card.textContent)).toEqual([
      "Blank documentAn empty Markdown file.",
      "Blog postTitle, intro, sections, and a conclusion.",
      "Meeting notesAttendees, agenda, notes, and action items.",
      "Project READMEA standard open-source README scaffold.",
      "Daily noteA dated journal entry with tasks.",
      "Project planGoals, scope, milestones, and risks.",
    ]);
    expect(buttonNamed("Choose template folder")).toBeDefined();
  });

  const choices: { card: string; firstLines: string }[] = [
    { card: "Daily note", firstLines: `# ${TODAY}\n\n## Focus` },
    { card: "Meeting notes", firstLines: `# Meeting Notes \u2014 ${TODAY}\n\n**Time:** ${CLOCK}\n**Attendees:**` },
    { card: "Blank document", firstLines: "# Untitled\n\n" },
  ];

  it.each(choices)("choosing $card makes an Untitled document with the placeholders filled and closes", ({ card, firstLines }) => {
    const { onClose } = show();
    act(() => cardNamed(card).click());
    expect(documents()).toHaveLength(1);
    const [record] = documents();
    expect(record).toMatchObject({ name: "Untitled", path: null });
    expect(record.content.startsWith(firstLines)).toBe(true);
    expect(record.content).not.toContain("{{");
    expect(useDocumentStore.getState().isDirty(record)).toBe(true);
    expect(useDocumentStore.getState().activeId).toBe(record.id);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Escape and a press on the overlay ask to close without making a document", () => {
    const { onClose } = show();
    key("Escape");
    press(dialog()!.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(documents()).toEqual([]);
  });

  it("shows nothing while closed", () => {
    render(<TemplateChooser open={false} onClose={vi.fn()} />);
    expect(dialog()).toBeNull();
  });
});

describe("the chooser's custom templates", () => {
  it("without a folder, hints at Settings and lists nothing", async () => {
    show();
    await flush();
    expect(dialog()!.textContent).toContain("No custom template folder set. Choose one in Settings.");
    expect(customCards()).toEqual([]);
    expect(host.commands()).not.toContain("read_dir_tree");
  });

  it("lists the folder's files as cards named by file with the full path as tooltip", async () => {
    host.respond("read_dir_tree", ({ path }) => folderTree(String(path), ["weekly.md", "standup.txt"]));
    act(() => useSettingsStore.getState().setTemplatesFolder("/home/me/templates"));
    show();
    await flush();
    expect(customCards().map((card) => [card.textContent, card.title])).toEqual([
      ["weekly.md", "/home/me/templates/weekly.md"],
      ["standup.txt", "/home/me/templates/standup.txt"],
    ]);
  });

  it.each([
    { case: "holds no templates", answer: () => folderTree("/t", []) },
    {
      case: "cannot be read",
      answer: () => {
        throw new Error("Invalid folder: No such file or directory");
      },
    },
  ])("shows only a dash when the folder $case", async ({ answer }) => {
    host.respond("read_dir_tree", answer);
    act(() => useSettingsStore.getState().setTemplatesFolder("/t"));
    show();
    await flush();
    expect(dialog()!.querySelector("p")!.textContent).toBe("\u2014");
    expect(customCards()).toEqual([]);
  });

  it("choosing a custom template reads it and makes a document named like the file, placeholders filled", async () => {
    host.respond("read_dir_tree", ({ path }) => folderTree(String(path), ["weekly.md"]));
    host.respond("read_file", () => "# Week of {{date}}\n\nAt {{time}} {{owner}}\n");
    act(() => useSettingsStore.getState().setTemplatesFolder("/t"));
    const { onClose } = show();
    await flush();
    act(() => cardNamed("weekly.md").click());
    await flush();
    expect(host.calls.at(-1)).toEqual({ command: "read_file", args: { path: "/t/weekly.md" } });
    expect(documents()).toHaveLength(1);
    expect(documents()[0]).toMatchObject({
      name: "weekly.md",
      path: null,
      content: `# Week of ${TODAY}\n\nAt ${CLOCK} {{owner}}\n`,
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a custom template that cannot be read makes nothing and leaves the chooser open", async () => {
    host.respond("read_dir_tree", ({ path }) => folderTree(String(path), ["gone.md"]));
    host.fail("read_file", "Cannot open file: No such file or directory");
    act(() => useSettingsStore.getState().setTemplatesFolder("/t"));
    const { onClose } = show();
    await flush();
    act(() => cardNamed("gone.md").click());
    await flush();
    expect(documents()).toEqual([]);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("the folder button stores the chosen folder and its files appear without reopening", async () => {
    host.respond("dialog.open", () => "/picked");
    host.respond("read_dir_tree", ({ path }) => folderTree(String(path), ["daily.md"]));
    show();
    act(() => buttonNamed("Choose template folder").click());
    await flush();
    expect(host.calls.find((call) => call.command === "dialog.open")!.args).toMatchObject({
      title: "Choose template folder",
      directory: true,
    });
    expect(useSettingsStore.getState().templatesFolder).toBe("/picked");
    expect(customCards().map((card) => card.title)).toEqual(["/picked/daily.md"]);
  });

  it("a cancelled folder picker changes nothing", async () => {
    host.respond("dialog.open", () => null);
    act(() => useSettingsStore.getState().setTemplatesFolder("/kept"));
    show();
    act(() => buttonNamed("Choose template folder").click());
    await flush();
    expect(useSettingsStore.getState().templatesFolder).toBe("/kept");
  });

  it("reads the folder afresh on every opening", async () => {
    let files = ["one.md"];
    host.respond("read_dir_tree", ({ path }) => folderTree(String(path), files));
    act(() => useSettingsStore.getState().setTemplatesFolder("/t"));
    const onClose = vi.fn();
    const { view } = show(onClose);
    await flush();
    view.rerender(<TemplateChooser open={false} onClose={onClose} />);
    files = ["one.md", "two.md"];
    view.rerender(<TemplateChooser open onClose={onClose} />);
    await flush();
    expect(customCards().map((card) => card.textContent)).toEqual(["one.md", "two.md"]);
  });

  it("drops a listing that finishes after the folder changed again", async () => {
    const pending = new Map<string, (tree: TreeNode) => void>();
    host.respond("read_dir_tree", ({ path }) => new Promise<TreeNode>((resolve) => pending.set(String(path), resolve)));
    act(() => useSettingsStore.getState().setTemplatesFolder("/old"));
    show();
    await flush();
    act(() => useSettingsStore.getState().setTemplatesFolder("/new"));
    await flush();
    pending.get("/new")!(folderTree("/new", ["fresh.md"]));
    await flush();
    pending.get("/old")!(folderTree("/old", ["stale.md"]));
    await flush();
    expect(customCards().map((card) => card.textContent)).toEqual(["fresh.md"]);
  });
});
