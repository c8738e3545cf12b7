import { beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore, type ThemePreference } from "../stores/settingsStore";
import { recordingFlows } from "../test/recordingFlows";
import { buildCommandRegistry, type CommandFlows } from "./commandRegistry";

const docs = () => useDocumentStore.getState();
const settings = () => useSettingsStore.getState();

function openRecord(): DocumentRecord {
  const id = docs().openDocument("/notes/a.md", "a.md", "# A\n");
  return docs().documents.find((record) => record.id === id)!;
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
});

const GENERAL = [
  ["open-folder", "Open Folder", "folder-open", "workspace directory"],
  ["open-file", "Open File", "file", "markdown"],
  ["new", "New File", "file-plus", "create document"],
  ["new-template", "New from Template…", "file-plus", "template blog meeting readme"],
  ["batch-export", "Batch Export", "download", "export all tabs folder html word"],
  ["focus-mode", "Focus mode", "eye", "typewriter distraction dim"],
  ["toggle-sidebar", "Toggle Sidebar", "sidebar", undefined],
  ["zen", "Zen Mode", "maximize", "focus distraction free"],
  ["toggle-theme", "Toggle Theme", "monitor", "dark light appearance"],
  ["settings", "Settings", "settings", undefined],
  ["about", "About Tindra Markdown", "markdown", "version update check"],
  ["help", "Help & shortcuts", "help", "guide documentation shortcuts pricing features"],
];

const FOR_DOCUMENT = [
  ["save", "Save", "save", undefined],
  ["save-as", "Save As…", "save", undefined],
  ["export-html", "Export as HTML", "download", undefined],
  ["export-pdf", "Export as PDF", "printer", undefined],
  ["export-docx", "Export as Word (.docx)", "file", undefined],
  ["mode-source", "Split: Source", "code", "view mode editor"],
  ["mode-split", "Split: Split", "split", "view mode editor"],
  ["mode-wysiwyg", "Split: Live", "eye", "view mode editor"],
];

const shape = (state: Parameters<typeof buildCommandRegistry>[0]) =>
  buildCommandRegistry(state, recordingFlows()).map((command) => [
    command.id,
    command.label,
    command.icon,
    command.keywords,
  ]);

describe("the command registry", () => {
  it("holds the twelve general commands, in order, while no document is active", () => {
    expect(shape({ active: null, theme: "system" })).toEqual(GENERAL);
  });

  it("adds the eight document commands after them while a document is active", () => {
    expect(shape({ active: openRecord(), theme: "system" })).toEqual([...GENERAL, ...FOR_DOCUMENT]);
  });

  it("sets no hint on any entry", () => {
    const registry = buildCommandRegistry({ active: openRecord(), theme: "dark" }, recordingFlows());
    expect(registry.filter((command) => command.hint !== undefined)).toEqual([]);
  });

  it.each<[ThemePreference, string]>([
    ["system", "monitor"],
    ["light", "sun"],
    ["dark", "moon"],
  ])("shows the theme command with the %s preference's icon, %s", (theme, icon) => {
    const registry = buildCommandRegistry({ active: null, theme }, recordingFlows());
    expect(registry.find((command) => command.id === "toggle-theme")!.icon).toBe(icon);
  });
});

describe("running a command", () => {
  const run = (id: string, active: DocumentRecord | null, flows = recordingFlows()) => {
    buildCommandRegistry({ active, theme: settings().theme }, flows).find((command) => command.id === id)!.run();
    return flows;
  };

  it.each<[string, keyof CommandFlows]>([
    ["open-folder", "openFolder"],
    ["open-file", "openFile"],
    ["new", "newDocument"],
    ["new-template", "openTemplates"],
    ["batch-export", "openBatchExport"],
    ["settings", "openSettings"],
    ["about", "openAbout"],
    ["help", "openHelp"],
  ])("%s starts the %s flow", (id, flow) => {
    const flows = run(id, null);
    expect(flows[flow]).toHaveBeenCalledTimes(1);
    const others = Object.entries(flows).filter(([name, fn]) => name !== flow && vi.mocked(fn).mock.calls.length > 0);
    expect(others).toEqual([]);
  });

  it.each<[string, keyof CommandFlows]>([
    ["save", "save"],
    ["save-as", "saveAs"],
    ["export-html", "exportHtml"],
    ["export-pdf", "exportPdf"],
    ["export-docx", "exportDocx"],
  ])("%s hands the active document to the %s flow", (id, flow) => {
    const record = openRecord();
    expect(run(id, record)[flow]).toHaveBeenCalledWith(record);
  });

  it.each([
    ["mode-source", "source"],
    ["mode-split", "split"],
    ["mode-wysiwyg", "wysiwyg"],
  ])("%s sets the active document's view mode to %s", (id, mode) => {
    const record = openRecord();
    docs().setMode(record.id, mode === "source" ? "wysiwyg" : "source");
    run(id, record);
    expect(docs().documents[0]!.mode).toBe(mode);
  });

  it.each([
    ["focus-mode", () => settings().focusMode, false, true],
    ["toggle-sidebar", () => settings().sidebarVisible, true, false],
    ["zen", () => settings().zenMode, false, true],
  ] as const)("%s toggles its setting", (id, read, before, after) => {
    expect(read()).toBe(before);
    run(id, null);
    expect(read()).toBe(after);
    run(id, null);
    expect(read()).toBe(before);
  });

  it("moves the theme preference through system, light, dark and back to system", () => {
    const seen = [0, 1, 2].map(() => {
      run("toggle-theme", null);
      return settings().theme;
    });
    expect(seen).toEqual(["light", "dark", "system"]);
  });
});
