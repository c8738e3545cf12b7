import { create } from "zustand";
import { resetSettingsFileForTests, settingsFile } from "./settingsFile";
import { MAX_EDITOR_FONT_SIZE, MAX_RECENT_ITEMS, MIN_EDITOR_FONT_SIZE, settingsFromStored } from "./storedSettings";

export { MAX_EDITOR_FONT_SIZE, MAX_RECENT_ITEMS, MIN_EDITOR_FONT_SIZE };

/** Colour theme preference; "system" follows the system's appearance. */
export type ThemePreference = "system" | "light" | "dark";

/** Maximum width of the preview body. */
export type PreviewWidth = "narrow" | "medium" | "wide";

/** How one document is shown: source alone, source beside the preview, or the live editor. */
export type ViewMode = "source" | "split" | "wysiwyg";

/** One entry of a recent list; two items are the same entry when their paths are equal. */
export interface RecentItem {
  /** Absolute path. */
  path: string;
  /** Last path component, as the caller computed it. */
  name: string;
}

/** One tab of the saved session. */
export interface SessionTab {
  path: string;
  mode: ViewMode;
}

/** What to reopen at the next start. */
export interface Session {
  folderPath: string | null;
  /** In tab order. */
  tabs: SessionTab[];
  activePath: string | null;
}

/** The persisted settings record. */
export interface Settings {
  theme: ThemePreference;
  autosaveEnabled: boolean;
  autosaveDelayMs: number;
  /** Always within MIN_EDITOR_FONT_SIZE .. MAX_EDITOR_FONT_SIZE when set through the store. */
  editorFontSize: number;
  previewWidth: PreviewWidth;
  spellCheck: boolean;
  focusMode: boolean;
  templatesFolder: string | null;
  sidebarVisible: boolean;
  sidebarWidth: number;
  splitRatio: number;
  /** Newest first, at most MAX_RECENT_ITEMS. */
  recentFolders: RecentItem[];
  /** Newest first, at most MAX_RECENT_ITEMS. */
  recentFiles: RecentItem[];
  session: Session;
  /** Word goal per document path; only goals greater than 0 are present. */
  wordGoals: Record<string, number>;
}

/** The store's state: the settings, two fields that are never persisted, and the actions. */
export interface SettingsState extends Settings {
  /** False until hydration has finished; stays false when it failed. */
  hydrated: boolean;
  zenMode: boolean;
  setTheme(theme: ThemePreference): void;
  setAutosaveEnabled(enabled: boolean): void;
  setAutosaveDelayMs(ms: number): void;
  setEditorFontSize(px: number): void;
  setPreviewWidth(width: PreviewWidth): void;
  setSpellCheck(enabled: boolean): void;
  setFocusMode(enabled: boolean): void;
  toggleFocusMode(): void;
  setTemplatesFolder(path: string | null): void;
  setSidebarVisible(visible: boolean): void;
  toggleSidebar(): void;
  setSidebarWidth(px: number): void;
  setSplitRatio(ratio: number): void;
  pushRecentFolder(item: RecentItem): void;
  pushRecentFile(item: RecentItem): void;
  setSession(session: Session): void;
  setWordGoal(path: string, goal: number): void;
  setZenMode(enabled: boolean): void;
  toggleZen(): void;
  /**
   * Loads the store file into the state, once per run: later calls return the same promise.
   * Resolves when loading has ended, also when it failed (then `hydrated` stays false and the
   * file is never written); never rejects.
   */
  hydrate(): Promise<void>;
}

/** The key of the store file under which the settings record is kept. */
export const SETTINGS_KEY = "settings";

/** The value of every setting before anything was loaded or changed. */
export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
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

/** The names of the persisted settings, in the order of the written record. */
export const SETTINGS_KEYS = [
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
] as const satisfies readonly (keyof Settings)[];

/**
 * Returns a new record with exactly the persisted settings of `state`, in the order of
 * SETTINGS_KEYS; any other field of `state` (such as `hydrated` or `zenMode`) is left out.
 */
export function settingsRecord(state: Settings): Settings {
  const record: Partial<Record<keyof Settings, unknown>> = {};
  for (const key of SETTINGS_KEYS) record[key] = state[key];
  return record as Settings;
}

/** A persisted change, computed from the settings it applies to. */
type Change = (settings: Settings) => Partial<Settings>;

// Writes are held until hydration has finished, so that an early change is written on top of
// what the file held; they stop for good when hydration failed, so a file that could not be
// read is never replaced.
let writes: "held" | "open" | "closed" = "held";
let heldChanges: Change[] = [];
let hydration: Promise<void> | null = null;

function writeRecord(record: Settings): void {
  const write = async () => {
    const file = await settingsFile();
    if (!file) return;
    await file.set(SETTINGS_KEY, record);
    await file.save();
  };
  // The in-memory state keeps the change and the next persisted action writes everything again,
  // so a failed write needs neither a report nor a retry.
  write().catch(() => {});
}

function applyChange(change: Change): void {
  useSettingsStore.setState((state) => change(state));
  if (writes === "held") heldChanges.push(change);
  else if (writes === "open") writeRecord(settingsRecord(useSettingsStore.getState()));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

async function runHydration(): Promise<void> {
  let stored: unknown;
  try {
    const file = await settingsFile();
    stored = file ? await file.get(SETTINGS_KEY) : null;
  } catch {
    writes = "closed";
    heldChanges = [];
    return;
  }
  const early = heldChanges;
  heldChanges = [];
  if (isRecord(stored)) {
    // Until now every field held its default plus the early changes; rebuilding from the
    // defaults and replaying those changes puts each of them (toggles included) exactly once
    // on top of what the file held.
    // Only the known names, each with its default's type, are taken over, so `hydrated`,
    // `zenMode`, the actions or a value of the wrong kind can never enter the state.
    let next = settingsFromStored(stored, DEFAULT_SETTINGS);
    for (const change of early) next = { ...next, ...change(next) };
    useSettingsStore.setState({ ...next, hydrated: true });
  } else {
    useSettingsStore.setState({ hydrated: true });
  }
  writes = "open";
  if (early.length > 0) writeRecord(settingsRecord(useSettingsStore.getState()));
}

function clampFontSize(px: number, current: number): number {
  if (Number.isNaN(px)) return current;
  return Math.min(MAX_EDITOR_FONT_SIZE, Math.max(MIN_EDITOR_FONT_SIZE, px));
}

function pushRecent(list: RecentItem[], item: RecentItem): RecentItem[] {
  return [item, ...list.filter((entry) => entry.path !== item.path)].slice(0, MAX_RECENT_ITEMS);
}

/**
 * The settings store. Every action changes the state synchronously; the persisted ones also
 * start a write of the whole record to the store file, which they do not wait for.
 */
export const useSettingsStore = create<SettingsState>()((set) => ({
  ...DEFAULT_SETTINGS,
  hydrated: false,
  zenMode: false,

  setTheme: (theme) => applyChange(() => ({ theme })),
  setAutosaveEnabled: (autosaveEnabled) => applyChange(() => ({ autosaveEnabled })),
  setAutosaveDelayMs: (autosaveDelayMs) => applyChange(() => ({ autosaveDelayMs })),
  setEditorFontSize: (px) =>
    applyChange((s) => ({ editorFontSize: clampFontSize(px, s.editorFontSize) })),
  setPreviewWidth: (previewWidth) => applyChange(() => ({ previewWidth })),
  setSpellCheck: (spellCheck) => applyChange(() => ({ spellCheck })),
  setFocusMode: (focusMode) => applyChange(() => ({ focusMode })),
  toggleFocusMode: () => applyChange((s) => ({ focusMode: !s.focusMode })),
  setTemplatesFolder: (templatesFolder) => applyChange(() => ({ templatesFolder })),
  setSidebarVisible: (sidebarVisible) => applyChange(() => ({ sidebarVisible })),
  toggleSidebar: () => applyChange((s) => ({ sidebarVisible: !s.sidebarVisible })),
  setSidebarWidth: (sidebarWidth) => applyChange(() => ({ sidebarWidth })),
  setSplitRatio: (splitRatio) => applyChange(() => ({ splitRatio })),
  pushRecentFolder: (item) =>
    applyChange((s) => ({ recentFolders: pushRecent(s.recentFolders, item) })),
  pushRecentFile: (item) => applyChange((s) => ({ recentFiles: pushRecent(s.recentFiles, item) })),
  setSession: (session) => applyChange(() => ({ session })),
  setWordGoal: (path, goal) =>
    applyChange((s) => {
      const wordGoals = { ...s.wordGoals };
      if (goal > 0) wordGoals[path] = goal;
      else delete wordGoals[path];
      return { wordGoals };
    }),

  setZenMode: (zenMode) => set({ zenMode }),
  toggleZen: () => set((s) => ({ zenMode: !s.zenMode })),

  hydrate: () => {
    hydration ??= runHydration();
    return hydration;
  },
}));

/**
 * Returns the store to its state at start (defaults, not hydrated, writes held) and forgets
 * the store file's handle. For tests only.
 */
export function resetSettingsForTests(): void {
  writes = "held";
  heldChanges = [];
  hydration = null;
  resetSettingsFileForTests();
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
}
