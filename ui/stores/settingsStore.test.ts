import { afterEach, beforeEach, describe, expect, expectTypeOf, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import {
  DEFAULT_SETTINGS,
  SETTINGS_KEYS,
  resetSettingsForTests,
  settingsRecord,
  useSettingsStore,
  type RecentItem,
  type Session,
  type Settings,
  type SettingsState,
} from "./settingsStore";

const ORDERED_KEYS = [
  "theme",
  "autosaveEnabled",
  "autosaveDelayMs",
  "editorFontSize",
  "previewWidth",
  "spellCheck",
  "focusMode",
  "templatesFolder",
  "sidebarVisible",
  "sidebarWidth",
  "splitRatio",
  "recentFolders",
  "recentFiles",
  "session",
  "wordGoals",
];

const DEFAULT_RECORD: Settings = settingsRecord(DEFAULT_SETTINGS);

const SESSION: Session = {
  folderPath: "/home/ada/notes",
  tabs: [
    { path: "/home/ada/notes/a.md", mode: "source" },
    { path: "/home/ada/notes/b.md", mode: "wysiwyg" },
  ],
  activePath: "/home/ada/notes/b.md",
};

const store = (): SettingsState => useSettingsStore.getState();

// Host answers arrive as microtasks; one macrotask turn lets every started write finish.
const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let host: FakeHost;

/** Puts a fake host in place whose store file holds `stored` under "settings". */
function hostWithStoredValue(stored: unknown): FakeHost {
  host = installFakeHost();
  host.respond("store.load", () => 3);
  host.respond("store.get", () => stored);
  return host;
}

function writtenRecords(): unknown[] {
  return host.calls.filter((call) => call.command === "store.set").map((call) => call.args.value);
}

function writeCommands(): string[] {
  return host.commands().filter((command) => command === "store.set" || command === "store.save");
}

beforeEach(resetSettingsForTests);
afterEach(() => {
  removeFakeHost();
  resetSettingsForTests();
});

describe("the settings record", () => {
  it("lists every setting, in the order of the written record", () => {
    expectTypeOf<(typeof SETTINGS_KEYS)[number]>().toEqualTypeOf<keyof Settings>();
    expect([...SETTINGS_KEYS]).toStrictEqual(ORDERED_KEYS);
  });

  it("takes the fifteen settings of a state in order and nothing else", () => {
    const state = { ...store(), hydrated: true, zenMode: true, extra: "junk" };
    const record = settingsRecord(state);
    expect(Object.keys(record)).toStrictEqual(ORDERED_KEYS);
    expect(record).toStrictEqual(DEFAULT_SETTINGS);
  });

  it("starts with every default, not hydrated and not in zen mode", () => {
    expect(settingsRecord(store())).toStrictEqual(DEFAULT_RECORD);
    expect(store()).toMatchObject({ hydrated: false, zenMode: false });
    expect(DEFAULT_RECORD).toStrictEqual({
      theme: "system",
      autosaveEnabled: true,
      autosaveDelayMs: 1500,
      editorFontSize: 15,
      previewWidth: "medium",
      spellCheck: false,
      focusMode: false,
      templatesFolder: null,
      sidebarVisible: true,
      sidebarWidth: 268,
      splitRatio: 0.5,
      recentFolders: [],
      recentFiles: [],
      session: { folderPath: null, tabs: [], activePath: null },
      wordGoals: {},
    });
  });
});

describe("each persisted action changes the state and writes the whole record", () => {
  it.each<[string, (s: SettingsState) => void, Partial<Settings>]>([
    ["setTheme", (s) => s.setTheme("dark"), { theme: "dark" }],
    ["setAutosaveEnabled", (s) => s.setAutosaveEnabled(false), { autosaveEnabled: false }],
    ["setAutosaveDelayMs, unchanged", (s) => s.setAutosaveDelayMs(7), { autosaveDelayMs: 7 }],
    ["setEditorFontSize", (s) => s.setEditorFontSize(18), { editorFontSize: 18 }],
    ["setPreviewWidth", (s) => s.setPreviewWidth("wide"), { previewWidth: "wide" }],
    ["setSpellCheck", (s) => s.setSpellCheck(true), { spellCheck: true }],
    ["setFocusMode", (s) => s.setFocusMode(true), { focusMode: true }],
    ["toggleFocusMode", (s) => s.toggleFocusMode(), { focusMode: true }],
    ["setTemplatesFolder", (s) => s.setTemplatesFolder("/home/ada/tpl"), { templatesFolder: "/home/ada/tpl" }],
    ["setSidebarVisible", (s) => s.setSidebarVisible(false), { sidebarVisible: false }],
    ["toggleSidebar", (s) => s.toggleSidebar(), { sidebarVisible: false }],
    ["setSidebarWidth, unchanged", (s) => s.setSidebarWidth(9999), { sidebarWidth: 9999 }],
    ["setSplitRatio, unchanged", (s) => s.setSplitRatio(1.7), { splitRatio: 1.7 }],
    [
      "pushRecentFolder",
      (s) => s.pushRecentFolder({ path: "/home/ada/notes", name: "notes" }),
      { recentFolders: [{ path: "/home/ada/notes", name: "notes" }] },
    ],
    [
      "pushRecentFile",
      (s) => s.pushRecentFile({ path: "/home/ada/a.md", name: "a.md" }),
      { recentFiles: [{ path: "/home/ada/a.md", name: "a.md" }] },
    ],
    ["setSession", (s) => s.setSession(SESSION), { session: SESSION }],
    ["setWordGoal", (s) => s.setWordGoal("/home/ada/a.md", 500), { wordGoals: { "/home/ada/a.md": 500 } }],
  ])("%s", async (_label, action, change) => {
    hostWithStoredValue(null);
    await store().hydrate();
    const expected = { ...DEFAULT_RECORD, ...change };

    action(store());
    expect(settingsRecord(store())).toStrictEqual(expected);

    await flush();
    expect(writeCommands()).toStrictEqual(["store.set", "store.save"]);
    expect(host.calls.find((call) => call.command === "store.set")?.args).toStrictEqual({
      rid: 3,
      key: "settings",
      value: expected,
    });
  });
});

describe("editor font size", () => {
  it.each([
    [30, 24],
    [5, 11],
    [11, 11],
    [24, 24],
    [17.5, 17.5],
    [Infinity, 24],
    [-Infinity, 11],
    [Number.NaN, 15],
  ])("%s is stored as %s", (requested, stored) => {
    store().setEditorFontSize(requested);
    expect(store().editorFontSize).toBe(stored);
  });
});

describe.each([
  ["recentFolders", (item: RecentItem) => store().pushRecentFolder(item)],
  ["recentFiles", (item: RecentItem) => store().pushRecentFile(item)],
] as const)("the recent list %s", (field, push) => {
  const item = (n: number, name = `${n}.md`): RecentItem => ({ path: `/docs/${n}.md`, name });

  it("keeps the eight newest, newest first", () => {
    for (let n = 1; n <= 9; n++) push(item(n));
    expect(store()[field]).toStrictEqual([9, 8, 7, 6, 5, 4, 3, 2].map((n) => item(n)));
  });

  it("moves a known path to the front with its new name, without a duplicate", () => {
    for (const n of [1, 2, 3]) push(item(n));
    push(item(2, "renamed.md"));
    expect(store()[field]).toStrictEqual([item(2, "renamed.md"), item(3), item(1)]);
  });

  it("keeps a full list at eight when a known path comes back", () => {
    for (let n = 1; n <= 8; n++) push(item(n));
    push(item(1));
    expect(store()[field].map((entry) => entry.path)).toStrictEqual(
      [1, 8, 7, 6, 5, 4, 3, 2].map((n) => `/docs/${n}.md`),
    );
  });
});

describe("word goals", () => {
  it.each<[number, Record<string, number>]>([
    [0, { "/b.md": 200 }],
    [-5, { "/b.md": 200 }],
    [Number.NaN, { "/b.md": 200 }],
    [1, { "/a.md": 1, "/b.md": 200 }],
    [900, { "/a.md": 900, "/b.md": 200 }],
  ])("a goal of %s for /a.md leaves %j", (goal, expected) => {
    store().setWordGoal("/a.md", 300);
    store().setWordGoal("/b.md", 200);
    store().setWordGoal("/a.md", goal);
    expect(store().wordGoals).toStrictEqual(expected);
  });

  it("removing a path without a goal leaves the others", () => {
    store().setWordGoal("/b.md", 200);
    store().setWordGoal("/a.md", 0);
    expect(store().wordGoals).toStrictEqual({ "/b.md": 200 });
  });
});

describe("zen mode", () => {
  it.each<[string, (s: SettingsState) => void, boolean]>([
    ["setZenMode", (s) => s.setZenMode(true), true],
    ["toggleZen", (s) => s.toggleZen(), false],
  ])("%s, before and after hydration, changes the state and never writes", async (_label, action, after) => {
    hostWithStoredValue(null);
    action(store());
    expect(store().zenMode).toBe(true);
    await store().hydrate();
    action(store());
    await flush();
    expect(store().zenMode).toBe(after);
    expect(writeCommands()).toStrictEqual([]);
  });

  it("is left out of the written record, as is hydrated", async () => {
    hostWithStoredValue(null);
    await store().hydrate();
    store().setZenMode(true);
    store().setTheme("light");
    await flush();
    const [record] = writtenRecords();
    expect(Object.keys(record as object)).toStrictEqual(ORDERED_KEYS);
  });
});

describe("writing", () => {
  it("starts one write per action, in order, each with the whole state at its start", async () => {
    hostWithStoredValue(null);
    await store().hydrate();
    store().setTheme("dark");
    store().setSidebarWidth(300);
    await flush();
    expect(writtenRecords()).toStrictEqual([
      { ...DEFAULT_RECORD, theme: "dark" },
      { ...DEFAULT_RECORD, theme: "dark", sidebarWidth: 300 },
    ]);
    expect(host.commands().at(-1)).toBe("store.save");
    expect(host.commands().filter((command) => command === "store.save")).toHaveLength(2);
  });

  it("opens the store file once for hydration and every write", async () => {
    hostWithStoredValue(null);
    await store().hydrate();
    store().setTheme("dark");
    store().toggleSidebar();
    await flush();
    expect(host.commands().filter((command) => command === "store.load")).toHaveLength(1);
  });

  it("does not report or retry a failed write; the next action writes everything again", async () => {
    hostWithStoredValue(null);
    let failures = 1;
    host.respond("store.set", () => {
      if (failures-- > 0) throw new Error("disk full");
      return null;
    });
    await store().hydrate();

    expect(() => store().setTheme("dark")).not.toThrow();
    await flush();
    expect(writeCommands()).toStrictEqual(["store.set"]);
    expect(store().theme).toBe("dark");

    store().setSpellCheck(true);
    await flush();
    expect(writeCommands()).toStrictEqual(["store.set", "store.set", "store.save"]);
    expect(writtenRecords().at(-1)).toStrictEqual({ ...DEFAULT_RECORD, theme: "dark", spellCheck: true });
  });
});

describe("hydration", () => {
  it("merges a stored record field by field; missing fields, like wordGoals, keep their defaults", async () => {
    const recentFiles = [{ path: "/home/ada/a.md", name: "a.md" }];
    hostWithStoredValue({ theme: "dark", editorFontSize: 20, recentFiles, session: SESSION });
    await store().hydrate();
    expect(store().hydrated).toBe(true);
    expect(settingsRecord(store())).toStrictEqual({
      ...DEFAULT_RECORD,
      theme: "dark",
      editorFontSize: 20,
      recentFiles,
      session: SESSION,
    });
    expect(store().wordGoals).toStrictEqual({});
    expect(host.calls.find((call) => call.command === "store.get")?.args).toStrictEqual({ rid: 3, key: "settings" });
  });

  it("takes nothing but the known settings from the file", async () => {
    hostWithStoredValue({
      spellCheck: true,
      hydrated: false,
      zenMode: true,
      setTheme: "not a function",
      somethingElse: 1,
    });
    await store().hydrate();
    expect(store()).toMatchObject({ spellCheck: true, hydrated: true, zenMode: false });
    expect(store().setTheme).toBeTypeOf("function");
    expect(store()).not.toHaveProperty("somethingElse");
  });

  it.each([
    ["no value (first start)", null],
    ["a text", "theme=dark"],
    ["a list", [["theme", "dark"]]],
    ["a number", 42],
  ])("with %s keeps the defaults and finishes", async (_label, stored) => {
    hostWithStoredValue(stored);
    await store().hydrate();
    expect(store().hydrated).toBe(true);
    expect(settingsRecord(store())).toStrictEqual(DEFAULT_RECORD);
  });

  it("a recent list stored as null still lets the open and save flows add to it", async () => {
    hostWithStoredValue({ theme: "dark", recentFiles: null, recentFolders: null });
    await store().hydrate();
    expect(() => store().pushRecentFile({ path: "/n/a.md", name: "a.md" })).not.toThrow();
    expect(() => store().pushRecentFolder({ path: "/n", name: "n" })).not.toThrow();
    expect([store().theme, store().recentFiles, store().recentFolders]).toStrictEqual([
      "dark",
      [{ path: "/n/a.md", name: "a.md" }],
      [{ path: "/n", name: "n" }],
    ]);
  });

  it("runs once; a second call neither reads again nor writes", async () => {
    hostWithStoredValue({ theme: "dark" });
    const first = store().hydrate();
    const second = store().hydrate();
    expect(second).toBe(first);
    await first;
    await flush();
    expect(host.commands()).toStrictEqual(["store.load", "store.get"]);
  });
});

describe("an action taken before hydration has finished", () => {
  const older = { path: "/home/ada/old.md", name: "old.md" };
  const newer = { path: "/home/ada/new.md", name: "new.md" };

  it.each<{
    label: string;
    stored: unknown;
    early: (s: SettingsState) => void;
    immediately: Partial<Settings>;
    written: Partial<Settings>;
  }>([
    {
      label: "is written on top of the stored record",
      stored: { editorFontSize: 20, sidebarVisible: false, recentFiles: [older] },
      early: (s) => {
        s.setTheme("dark");
        s.toggleSidebar();
        s.pushRecentFile(newer);
      },
      immediately: { theme: "dark", sidebarVisible: false, recentFiles: [newer] },
      written: { editorFontSize: 20, theme: "dark", sidebarVisible: true, recentFiles: [newer, older] },
    },
    {
      label: "flips a setting the stored record lacks exactly once",
      stored: { theme: "dark" },
      early: (s) => s.toggleFocusMode(),
      immediately: { focusMode: true },
      written: { theme: "dark", focusMode: true },
    },
    {
      label: "is applied once when the file holds nothing yet",
      stored: null,
      early: (s) => {
        s.toggleSidebar();
        s.setWordGoal("/a.md", 100);
      },
      immediately: { sidebarVisible: false, wordGoals: { "/a.md": 100 } },
      written: { sidebarVisible: false, wordGoals: { "/a.md": 100 } },
    },
  ])("$label", async ({ stored, early, immediately, written }) => {
    hostWithStoredValue(null);
    let answer: (value: unknown) => void = () => {};
    host.respond("store.get", () => new Promise((resolve) => (answer = resolve)));

    const hydration = store().hydrate();
    await flush();
    early(store());
    expect(settingsRecord(store())).toStrictEqual({ ...DEFAULT_RECORD, ...immediately });
    await flush();
    expect(writeCommands()).toStrictEqual([]);

    answer(stored);
    await hydration;
    await flush();
    const expected = { ...DEFAULT_RECORD, ...written };
    expect(settingsRecord(store())).toStrictEqual(expected);
    expect(store().hydrated).toBe(true);
    expect(writtenRecords()).toStrictEqual([expected]);
    expect(writeCommands()).toStrictEqual(["store.set", "store.save"]);
  });

  it("waits for hydration even when hydration has not started yet", async () => {
    hostWithStoredValue({ previewWidth: "narrow" });
    store().setTheme("light");
    await flush();
    expect(host.commands()).toStrictEqual([]);
    await store().hydrate();
    await flush();
    expect(writtenRecords()).toStrictEqual([{ ...DEFAULT_RECORD, previewWidth: "narrow", theme: "light" }]);
  });
});

describe.each<[string, (h: FakeHost) => void]>([
  ["the store file cannot be loaded", (h) => h.fail("store.load", "settings.json is not valid JSON")],
  ["the settings cannot be read", (h) => h.fail("store.get", "read failed")],
])("when %s", (_label, breakFile) => {
  it("hydration ends without rejecting, not hydrated, the defaults kept, and nothing is ever written", async () => {
    hostWithStoredValue({ theme: "dark" });
    breakFile(host);

    const hydration = store().hydrate();
    store().setSidebarWidth(300);
    await expect(hydration).resolves.toBeUndefined();
    expect(store().hydrated).toBe(false);
    expect(settingsRecord(store())).toStrictEqual({ ...DEFAULT_RECORD, sidebarWidth: 300 });

    store().setTheme("light");
    store().pushRecentFile({ path: "/a.md", name: "a.md" });
    store().toggleZen();
    await flush();
    expect(writeCommands()).toStrictEqual([]);
    expect(store().theme).toBe("light");
  });
});

describe("outside the host", () => {
  it("hydration only sets hydrated, keeping early changes exactly once", async () => {
    store().toggleSidebar();
    await store().hydrate();
    expect(store().hydrated).toBe(true);
    expect(settingsRecord(store())).toStrictEqual({ ...DEFAULT_RECORD, sidebarVisible: false });
  });

  it("every action changes the state without throwing", async () => {
    await store().hydrate();
    const s = store();
    const actions = [
      () => s.setTheme("dark"),
      () => s.setAutosaveEnabled(false),
      () => s.setAutosaveDelayMs(800),
      () => s.setEditorFontSize(12),
      () => s.setPreviewWidth("narrow"),
      () => s.setSpellCheck(true),
      () => s.setFocusMode(true),
      () => s.toggleFocusMode(),
      () => s.setTemplatesFolder("/t"),
      () => s.setSidebarVisible(false),
      () => s.toggleSidebar(),
      () => s.setSidebarWidth(200),
      () => s.setSplitRatio(0.3),
      () => s.pushRecentFolder({ path: "/w", name: "w" }),
      () => s.pushRecentFile({ path: "/w/a.md", name: "a.md" }),
      () => s.setSession(SESSION),
      () => s.setWordGoal("/w/a.md", 50),
      () => s.setZenMode(true),
      () => s.toggleZen(),
    ];
    for (const action of actions) expect(action).not.toThrow();
    // A write that went wrong without the host would surface here as an unhandled rejection.
    await flush();
    expect(settingsRecord(store())).toStrictEqual({
      theme: "dark",
      autosaveEnabled: false,
      autosaveDelayMs: 800,
      editorFontSize: 12,
      previewWidth: "narrow",
      spellCheck: true,
      focusMode: false,
      templatesFolder: "/t",
      sidebarVisible: true,
      sidebarWidth: 200,
      splitRatio: 0.3,
      recentFolders: [{ path: "/w", name: "w" }],
      recentFiles: [{ path: "/w/a.md", name: "a.md" }],
      session: SESSION,
      wordGoals: { "/w/a.md": 50 },
    });
    expect(store().zenMode).toBe(false);
  });
});
