import { beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { resetSettingsForTests, type RecentItem } from "../stores/settingsStore";
import { recordingFlows } from "../test/recordingFlows";
import { buildCommandRegistry } from "./commandRegistry";
import { matchesQuery, paletteItems } from "./paletteItems";

describe("matching a query", () => {
  it.each([
    ["", "anything", true],
    ["theme", "Toggle Theme dark light appearance", true],
    ["tgth", "Toggle Theme", true],
    ["TGTH", "toggle theme", true],
    ["tgth", "Theme Toggle", false],
    ["open f", "Open Folder workspace directory", true],
    ["open f", "Openfile", false],
    ["oo", "Open", false],
    ["help", "Help & shortcuts", true],
    ["helpx", "Help & shortcuts", false],
    ["a ", "a", false],
  ])("%j in %j: %s", (query, text, expected) => {
    expect(matchesQuery(query, text)).toBe(expected);
  });
});

const RECENT: RecentItem[] = [
  { path: "/home/ada/projects/pricing/plan.md", name: "plan.md" },
  { path: "/home/ada/diary/monday.md", name: "monday.md" },
];

function registry(active: DocumentRecord | null = null) {
  return buildCommandRegistry({ active, theme: "system" }, recordingFlows());
}

const labels = (query: string, active: DocumentRecord | null = null, recent = RECENT) =>
  paletteItems(query, registry(active), recent, vi.fn()).map((item) => item.label);

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
});

describe("the palette list", () => {
  it.each([
    ["theme", ["Toggle Theme"]],
    ["pricing", ["Help & shortcuts", "plan.md"]],
    // Letters in order with gaps: the help command's keywords hold t, g, t, h in that order too.
    ["tgth", ["Toggle Theme", "Help & shortcuts"]],
    ["open f", ["Open Folder", "Open File"]],
    ["diary", ["monday.md"]],
    ["zzzz", []],
  ])("for %j lists %j", (query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it("lists exactly the twelve general commands, then the recent files, with no document and no query", () => {
    const items = paletteItems("", registry(), RECENT, vi.fn());
    expect(items.filter((item) => item.group === "Commands")).toHaveLength(12);
    expect(items.map((item) => item.group)).toEqual([...Array(12).fill("Commands"), "Recent files", "Recent files"]);
  });

  it("lists the document's commands after the general ones while a document is active", () => {
    const id = useDocumentStore.getState().openDocument("/n/a.md", "a.md", "");
    const active = useDocumentStore.getState().documents.find((record) => record.id === id)!;
    expect(labels("split:", active, [])).toEqual(["Split: Source", "Split: Split", "Split: Live"]);
    expect(paletteItems("", registry(active), [], vi.fn())).toHaveLength(20);
  });

  it("makes a recent file's row from its name, its path as hint, and opens that path", () => {
    const openRecent = vi.fn();
    const [row] = paletteItems("diary", registry(), RECENT, openRecent);
    expect(row).toEqual(
      expect.objectContaining({
        key: "file:/home/ada/diary/monday.md",
        label: "monday.md",
        hint: "/home/ada/diary/monday.md",
        icon: "markdown",
        group: "Recent files",
      }),
    );
    row!.run();
    expect(openRecent).toHaveBeenCalledWith("/home/ada/diary/monday.md");
  });

  it("makes a command's row from the command and runs the command", () => {
    const flows = recordingFlows();
    const [row] = paletteItems("open fo", buildCommandRegistry({ active: null, theme: "system" }, flows), [], vi.fn());
    expect(row).toEqual(
      expect.objectContaining({ key: "cmd:open-folder", label: "Open Folder", hint: undefined, icon: "folder-open", group: "Commands" }),
    );
    row!.run();
    expect(flows.openFolder).toHaveBeenCalledTimes(1);
  });

  it("matches a trailing blank against the blank after a label that has no keywords", () => {
    expect(labels("settings ", null, [])).toEqual(["Settings"]);
  });
});
