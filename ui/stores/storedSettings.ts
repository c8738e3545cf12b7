import { MAX_SIDEBAR_WIDTH, MIN_SIDEBAR_WIDTH } from "../shell/sidebarWidth";
import { MAX_SPLIT_RATIO, MIN_SPLIT_RATIO } from "../editor/pane/splitRatio";
import type { PreviewWidth, RecentItem, Session, SessionTab, Settings, ThemePreference, ViewMode } from "./settingsStore";

/** Smallest editor font size in px. */
export const MIN_EDITOR_FONT_SIZE = 11;
/** Largest editor font size in px. */
export const MAX_EDITOR_FONT_SIZE = 24;
/** Length limit of each recent list. */
export const MAX_RECENT_ITEMS = 8;

/** The bounds within which a stored number is taken over; outside them it is moved to the nearer bound. */
export interface NumberRange {
  min: number;
  max: number;
}

/** Bounds of the numeric settings as they are read back from the store file. */
export const STORED_NUMBER_RANGES = {
  /** The delays the settings dialog offers run from half a second to five seconds. */
  autosaveDelayMs: { min: 500, max: 5000 },
  editorFontSize: { min: MIN_EDITOR_FONT_SIZE, max: MAX_EDITOR_FONT_SIZE },
  sidebarWidth: { min: MIN_SIDEBAR_WIDTH, max: MAX_SIDEBAR_WIDTH },
  splitRatio: { min: MIN_SPLIT_RATIO, max: MAX_SPLIT_RATIO },
} as const satisfies Record<string, NumberRange>;

const THEMES: readonly ThemePreference[] = ["system", "light", "dark"];
const PREVIEW_WIDTHS: readonly PreviewWidth[] = ["narrow", "medium", "wide"];

type Reader<T> = (value: unknown) => T | undefined;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const oneOf =
  <T extends string>(allowed: readonly T[]): Reader<T> =>
  (value) =>
    allowed.includes(value as T) ? (value as T) : undefined;

const boolean: Reader<boolean> = (value) => (typeof value === "boolean" ? value : undefined);

const stringOrNull: Reader<string | null> = (value) =>
  value === null || typeof value === "string" ? value : undefined;

const numberWithin =
  ({ min, max }: NumberRange): Reader<number> =>
  (value) =>
    typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : undefined;

// A list keeps its well-formed entries; one bad entry written by hand does not cost the others.
const recentItems: Reader<RecentItem[]> = (value) => {
  if (!Array.isArray(value)) return undefined;
  const items: RecentItem[] = [];
  for (const entry of value) {
    if (!isRecord(entry) || typeof entry.path !== "string" || typeof entry.name !== "string") continue;
    if (items.some((item) => item.path === entry.path)) continue;
    items.push({ path: entry.path, name: entry.name });
  }
  return items.slice(0, MAX_RECENT_ITEMS);
};

const session: Reader<Session> = (value) => {
  if (!isRecord(value)) return undefined;
  const tabs: SessionTab[] = [];
  if (Array.isArray(value.tabs)) {
    for (const entry of value.tabs) {
      if (!isRecord(entry) || typeof entry.path !== "string") continue;
      // An unknown mode is kept: the pane shows any mode it does not know as split.
      tabs.push({ path: entry.path, mode: (typeof entry.mode === "string" ? entry.mode : "split") as ViewMode });
    }
  }
  return {
    folderPath: stringOrNull(value.folderPath) ?? null,
    tabs,
    activePath: stringOrNull(value.activePath) ?? null,
  };
};

const wordGoals: Reader<Record<string, number>> = (value) => {
  if (!isRecord(value)) return undefined;
  const goals: Record<string, number> = {};
  for (const [path, goal] of Object.entries(value)) {
    if (typeof goal === "number" && Number.isFinite(goal) && goal > 0) goals[path] = goal;
  }
  return goals;
};

const READERS: { [Key in keyof Settings]: Reader<Settings[Key]> } = {
  theme: oneOf(THEMES),
  autosaveEnabled: boolean,
  autosaveDelayMs: numberWithin(STORED_NUMBER_RANGES.autosaveDelayMs),
  editorFontSize: numberWithin(STORED_NUMBER_RANGES.editorFontSize),
  previewWidth: oneOf(PREVIEW_WIDTHS),
  spellCheck: boolean,
  focusMode: boolean,
  templatesFolder: stringOrNull,
  sidebarVisible: boolean,
  sidebarWidth: numberWithin(STORED_NUMBER_RANGES.sidebarWidth),
  splitRatio: numberWithin(STORED_NUMBER_RANGES.splitRatio),
  recentFolders: recentItems,
  recentFiles: recentItems,
  session,
  wordGoals,
};

/**
 * The settings that `stored` (the value read from the store file) gives on top of `defaults`.
 * A stored field is taken over only when it has the type of its default: numbers are moved
 * into their range (STORED_NUMBER_RANGES), lists keep their well-formed entries, the session and
 * the word goals their usable parts; any other stored value leaves the default in place, and
 * names that are no setting are ignored. The file may have been written by hand or by an
 * earlier version, and every flow that reads a setting relies on its type.
 */
export function settingsFromStored(stored: Record<string, unknown>, defaults: Readonly<Settings>): Settings {
  const settings: Record<string, unknown> = { ...defaults };
  for (const key of Object.keys(READERS) as (keyof Settings)[]) {
    if (!Object.hasOwn(stored, key)) continue;
    const value = READERS[key](stored[key]);
    if (value !== undefined) settings[key] = value;
  }
  return settings as unknown as Settings;
}
