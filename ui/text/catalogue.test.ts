import { describe, expect, it } from "vitest";
import { text } from "./catalogue";

type Entry = string | ((...values: never[]) => string);
type Message = (...values: (string | number)[]) => string;

const groups = (Object.entries(text) as [string, unknown][]).filter(
  (entry): entry is [string, Record<string, Entry>] => typeof entry[1] === "object",
);
const entries: [string, Entry][] = groups.flatMap(([group, keys]) =>
  Object.entries(keys).map(([key, entry]): [string, Entry] => [`${group}.${key}`, entry]),
);
entries.push(["newDocTemplate", text.newDocTemplate]);

// Every message with the values it is rendered with when the whole catalogue is
// scanned; the coverage test below keeps this list complete.
const messageSamples: Record<string, (string | number)[]> = {
  "about.updateAvailable": ["2.1.0"],
  "about.downloading": [42],
  "search.matchesIn": [3, 2],
  "search.replaceConfirm": [3],
  "search.replaceDone": [2],
  "lint.summary": [2, 3],
  "status.readTime": [4],
  "wordGoal.progress": [120, 500],
  "wordGoal.percent": [24],
  "dialogs.unsavedMessage": ["notes.md"],
  "conflict.message": ["notes.md"],
  "batch.done": [2],
};

/** Every text of the catalogue, messages rendered with their sample values. */
function renderedTexts(): [string, string][] {
  return entries.map(([address, entry]) => [
    address,
    typeof entry === "string" ? entry : (entry as Message)(...messageSamples[address]),
  ]);
}

describe("catalogue structure", () => {
  it("lists its groups in catalogue order with the new-document text last", () => {
    expect(Object.keys(text)).toEqual([
      "app", "about", "actions", "modes", "format", "search", "sidebar", "outline",
      "lint", "palette", "dnd", "tabs", "welcome", "help", "status", "wordGoal",
      "settings", "dialogs", "errors", "conflict", "templates", "focus", "batch",
      "newDocTemplate",
    ]);
  });

  it.each([
    ["about", ["title", "tagline", "version", "builtWith", "checkUpdates", "checking", "upToDate",
      "updateAvailable", "downloadInstall", "downloading", "installing", "updateError", "close"]],
    ["actions", ["openFolder", "openFile", "newFile", "newFromTemplate", "save", "saveAs", "closeTab",
      "exportHtml", "exportPdf", "exportDocx", "toggleSidebar", "toggleTheme", "zenMode", "exitZen",
      "settings", "help", "retry", "cancel", "dontSave"]],
    ["format", ["toolbar", "bold", "italic", "strikethrough", "code", "heading", "bulletList",
      "numberedList", "quote", "link", "table", "rule", "linkText", "boldText", "italicText"]],
    ["search", ["placeholder", "caseSensitive", "wholeWord", "regex", "noFolder", "noResults",
      "matchesIn", "tooMany", "searching", "replacePlaceholder", "replaceAll", "replaceConfirm",
      "replaceApply", "replaceCancel", "replaceDone"]],
    ["settings", ["title", "appearance", "theme", "themeSystem", "themeLight", "themeDark", "editor",
      "autosave", "autosaveDescription", "autosaveInterval", "seconds", "fontSize", "previewWidth",
      "widthNarrow", "widthMedium", "widthWide", "spellCheck", "spellCheckDescription", "close"]],
    ["errors", ["readFolder", "readFile", "saveFile", "export", "imageNeedsSavedDoc", "imageSaveFailed", "renderFailed"]],
    ["batch", ["title", "scope", "openTabs", "folder", "format", "formatHtml", "formatDocx",
      "destination", "run", "exporting", "done", "noItems", "noFolderOpen"]],
  ])("keeps the keys of %s in catalogue order", (group, keys) => {
    expect(Object.keys(text[group as keyof typeof text])).toEqual(keys);
  });

  it("names every group and key in lower camel case", () => {
    const names = [...Object.keys(text), ...groups.flatMap(([, keys]) => Object.keys(keys))];
    for (const name of names) expect(name).toMatch(/^[a-z][a-zA-Z0-9]*$/);
  });

  it("has no empty text, fixed or rendered", () => {
    for (const [address, rendered] of renderedTexts()) {
      expect(rendered.trim(), address).not.toBe("");
    }
  });

  it("has a sample for exactly the entries that are messages", () => {
    const messages = entries.filter(([, entry]) => typeof entry === "function").map(([address]) => address);
    expect(messages.sort()).toEqual(Object.keys(messageSamples).sort());
    for (const [address, entry] of entries) {
      if (typeof entry === "function") expect(entry.length, address).toBe(messageSamples[address].length);
    }
  });

  it("cannot be changed at run time", () => {
    expect(Object.isFrozen(text)).toBe(true);
    for (const [, keys] of groups) expect(Object.isFrozen(keys)).toBe(true);
    expect(() => {
      (text.errors as { export: string }).export = "changed";
    }).toThrow(TypeError);
    expect(text.errors.export).toBe("Export failed.");
  });
});

describe("plural choices in messages", () => {
  it.each([
    [1, 1, "1 match in 1 file"],
    [0, 0, "0 matches in 0 files"],
    [3, 2, "3 matches in 2 files"],
    [1, 2, "1 match in 2 files"],
    [2, 1, "2 matches in 1 file"],
    [-1, 1.5, "-1 matches in 1.5 files"],
  ])("search.matchesIn(%s, %s) reads %j", (count, fileCount, expected) => {
    expect(text.search.matchesIn(count, fileCount)).toBe(expected);
  });

  it.each([
    [1, "Replace 1 match?"],
    [0, "Replace 0 matches?"],
    [2, "Replace 2 matches?"],
    [-1, "Replace -1 matches?"],
  ])("search.replaceConfirm(%s) reads %j", (count, expected) => {
    expect(text.search.replaceConfirm(count)).toBe(expected);
  });

  it.each([
    [1, "Replaced in 1 file. Open files were updated — save to persist."],
    [0, "Replaced in 0 files. Open files were updated — save to persist."],
    [2, "Replaced in 2 files. Open files were updated — save to persist."],
    [0.5, "Replaced in 0.5 files. Open files were updated — save to persist."],
  ])("search.replaceDone(%s) reads %j", (fileCount, expected) => {
    expect(text.search.replaceDone(fileCount)).toBe(expected);
  });

  it.each([
    [1, 0, "1 warning, 0 suggestions"],
    [0, 1, "0 warnings, 1 suggestion"],
    [1, 1, "1 warning, 1 suggestion"],
    [0, 0, "0 warnings, 0 suggestions"],
    [2, 5, "2 warnings, 5 suggestions"],
  ])("lint.summary(%s, %s) reads %j", (warnings, suggestions, expected) => {
    expect(text.lint.summary(warnings, suggestions)).toBe(expected);
  });

  it.each([
    [1, "Exported 1 file."],
    [2, "Exported 2 files."],
    [0, "Exported 0 files."],
    [-2, "Exported -2 files."],
  ])("batch.done(%s) reads %j", (count, expected) => {
    expect(text.batch.done(count)).toBe(expected);
  });
});

describe("messages without a plural choice", () => {
  it.each([
    ["about.updateAvailable", () => text.about.updateAvailable("2.1.0"), "Version 2.1.0 is available."],
    ["about.downloading", () => text.about.downloading(42), "Downloading… 42%"],
    ["status.readTime", () => text.status.readTime(1), "~1 min read"],
    ["wordGoal.progress", () => text.wordGoal.progress(120, 500), "120 / 500 words"],
    ["wordGoal.percent", () => text.wordGoal.percent(24), "24%"],
    ["dialogs.unsavedMessage", () => text.dialogs.unsavedMessage("notes.md"),
      '"notes.md" has unsaved changes. Do you want to save them before closing?'],
    ["conflict.message", () => text.conflict.message("notes.md"),
      '"notes.md" was modified outside the app while you have unsaved changes. ' +
      "Reload the version on disk (your unsaved changes will be lost) or keep editing yours?"],
  ])("%s renders its values in place", (_address, render, expected) => {
    expect(render()).toBe(expected);
  });
});

describe("typography", () => {
  const rendered = renderedTexts();
  const byAddress = new Map(rendered);

  it.each([
    "about.checking", "about.downloading", "actions.newFromTemplate", "actions.saveAs",
    "search.placeholder", "search.searching", "search.replacePlaceholder", "outline.emptyHint",
    "palette.placeholder", "batch.exporting", "newDocTemplate",
  ])("%s carries the single ellipsis character U+2026", (address) => {
    expect(byAddress.get(address)).toContain("\u2026");
  });

  it.each(["about.installing", "search.tooMany", "search.replaceDone"])(
    "%s carries the em dash U+2014",
    (address) => {
      expect(byAddress.get(address)).toContain("\u2014");
    },
  );

  it("never spells an ellipsis as three dots", () => {
    for (const [address, value] of rendered) expect(value, address).not.toContain("...");
  });

  it("never uses an en dash or a spaced hyphen where a dash belongs", () => {
    for (const [address, value] of rendered) {
      expect(value, address).not.toContain("\u2013");
      expect(value, address).not.toContain(" - ");
    }
  });

  it("keeps apostrophes and quotation marks straight", () => {
    for (const [address, value] of rendered) {
      expect(value, address).not.toMatch(/[\u2018\u2019\u201C\u201D]/);
    }
    expect(text.about.upToDate).toBe("You're on the latest version.");
    expect(text.actions.dontSave).toBe("Don't Save");
  });

  it("writes the palette shortcut with the command key symbol", () => {
    expect(text.help.tip).toBe("Tip: press Ctrl/\u2318 + K anywhere to find actions quickly.");
  });
});

describe("fixed texts of core flows", () => {
  it("starts a new document with a heading and a prompt, each line ended", () => {
    expect(text.newDocTemplate).toBe("# Untitled\n\nStart writing your Markdown here\u2026\n");
  });

  it.each([
    ["app.title", text.app.title, "Tindra Markdown"],
    ["about.title", text.about.title, "About Tindra Markdown"],
    ["errors.readFolder", text.errors.readFolder, "Could not read that folder."],
    ["errors.readFile", text.errors.readFile, "Could not open that file."],
    ["errors.saveFile", text.errors.saveFile, "Could not save the file."],
    ["errors.export", text.errors.export, "Export failed."],
    ["errors.imageNeedsSavedDoc", text.errors.imageNeedsSavedDoc, "Save the document first, then paste images."],
    ["errors.imageSaveFailed", text.errors.imageSaveFailed, "Could not save the pasted image."],
    ["dialogs.saveFileTitle", text.dialogs.saveFileTitle, "Save Markdown file"],
    ["dialogs.unsavedTitle", text.dialogs.unsavedTitle, "Save changes?"],
    ["actions.exportDocx", text.actions.exportDocx, "Export as Word (.docx)"],
    ["actions.newFromTemplate", text.actions.newFromTemplate, "New from Template\u2026"],
    ["about.installing", text.about.installing, "Installing \u2014 the app will restart."],
    ["modes.wysiwyg", text.modes.wysiwyg, "Live"],
    ["tabs.untitled", text.tabs.untitled, "Untitled"],
    ["conflict.reload", text.conflict.reload, "Reload from disk"],
    ["batch.formatDocx", text.batch.formatDocx, "Word (.docx)"],
  ])("%s reads exactly as the views show it", (_address, actual, expected) => {
    expect(actual).toBe(expected);
  });
});
