import { describe, expect, it } from "vitest";
import { DEFAULT_SETTINGS, type Settings } from "./settingsStore";
import { settingsFromStored } from "./storedSettings";

const read = (stored: Record<string, unknown>): Settings => settingsFromStored(stored, DEFAULT_SETTINGS);

describe("a stored field of the wrong type keeps its default", () => {
  it.each<[keyof Settings, unknown]>([
    ["theme", "sepia"],
    ["theme", null],
    ["autosaveEnabled", "yes"],
    ["autosaveDelayMs", "1500"],
    ["autosaveDelayMs", Number.NaN],
    ["editorFontSize", null],
    ["previewWidth", 860],
    ["spellCheck", 1],
    ["focusMode", null],
    ["templatesFolder", 7],
    ["sidebarVisible", "false"],
    ["sidebarWidth", "300px"],
    ["splitRatio", Number.POSITIVE_INFINITY],
    ["recentFolders", null],
    ["recentFiles", null],
    ["recentFiles", { path: "/a.md", name: "a.md" }],
    ["session", null],
    ["session", []],
    ["wordGoals", null],
    ["wordGoals", [3]],
  ])("%s = %j", (key, value) => {
    expect(read({ [key]: value })[key]).toStrictEqual(DEFAULT_SETTINGS[key]);
  });
});

describe("a stored field of the right type is taken over", () => {
  it.each<[keyof Settings, unknown]>([
    ["theme", "dark"],
    ["autosaveEnabled", false],
    ["autosaveDelayMs", 3000],
    ["editorFontSize", 20],
    ["previewWidth", "wide"],
    ["templatesFolder", "/home/ada/templates"],
    ["templatesFolder", null],
    ["sidebarWidth", 300],
    ["splitRatio", 0.35],
    ["recentFiles", [{ path: "/a.md", name: "a.md" }]],
    ["session", { folderPath: "/n", tabs: [{ path: "/n/a.md", mode: "source" }], activePath: "/n/a.md" }],
    ["wordGoals", { "/n/a.md": 500 }],
  ])("%s = %j", (key, value) => {
    expect(read({ [key]: value })[key]).toStrictEqual(value);
  });
});

describe("stored numbers are moved into their ranges", () => {
  it.each<[keyof Settings, number, number]>([
    ["editorFontSize", 30, 24],
    ["editorFontSize", 5, 11],
    ["sidebarWidth", 5000, 480],
    ["sidebarWidth", -20, 180],
    ["splitRatio", 0.95, 0.8],
    ["splitRatio", 0, 0.2],
    ["autosaveDelayMs", 0, 500],
    ["autosaveDelayMs", 600_000, 5000],
  ])("%s %d becomes %d", (key, stored, expected) => {
    expect(read({ [key]: stored })[key]).toBe(expected);
  });
});

describe("lists, the session and the word goals keep their well-formed parts", () => {
  it("a recent list drops malformed entries and repeated paths and keeps at most eight", () => {
    const good = Array.from({ length: 10 }, (_, i) => ({ path: `/n/${i}.md`, name: `${i}.md` }));
    const stored = [null, good[0], "x", { path: 3, name: "3" }, { path: "/n/no-name.md" }, good[0], ...good.slice(1)];
    expect(read({ recentFolders: stored }).recentFolders).toStrictEqual(good.slice(0, 8));
  });

  it("a recent item keeps only its path and name", () => {
    expect(read({ recentFiles: [{ path: "/a.md", name: "a.md", extra: true }] }).recentFiles).toStrictEqual([
      { path: "/a.md", name: "a.md" },
    ]);
  });

  it("a session keeps its tabs with a path, in split mode when theirs is unusable; unusable paths become null", () => {
    const session = read({
      session: {
        folderPath: 4,
        tabs: [{ path: "/n/a.md", mode: "split" }, { path: null, mode: "split" }, "b.md", { path: "/n/c.md", mode: 4 }],
        activePath: "/n/a.md",
      },
    }).session;
    expect(session).toStrictEqual({
      folderPath: null,
      tabs: [
        { path: "/n/a.md", mode: "split" },
        { path: "/n/c.md", mode: "split" },
      ],
      activePath: "/n/a.md",
    });
  });

  it("a session without a tab list has no tabs", () => {
    expect(read({ session: { folderPath: "/n", tabs: null, activePath: null } }).session).toStrictEqual({
      folderPath: "/n",
      tabs: [],
      activePath: null,
    });
  });

  it("word goals keep only positive numbers", () => {
    expect(read({ wordGoals: { "/a.md": 300, "/b.md": 0, "/c.md": "500", "/d.md": -2, "/e.md": null } }).wordGoals).toStrictEqual({
      "/a.md": 300,
    });
  });
});

it("takes over the good fields of a record with bad ones beside them", () => {
  expect(read({ theme: "dark", recentFiles: null, sidebarWidth: 9999, spellCheck: true })).toStrictEqual({
    ...DEFAULT_SETTINGS,
    theme: "dark",
    sidebarWidth: 480,
    spellCheck: true,
  });
});
