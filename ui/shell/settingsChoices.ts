import type { PreviewWidth, ThemePreference } from "../stores/settingsStore";
import type { SegmentOption } from "../components";
import { text } from "../text/catalogue";

/** The theme choices of the settings dialog, in the order they are shown. */
export const THEME_CHOICES: readonly SegmentOption<ThemePreference>[] = [
  { value: "system", label: text.settings.themeSystem, icon: "monitor" },
  { value: "light", label: text.settings.themeLight, icon: "sun" },
  { value: "dark", label: text.settings.themeDark, icon: "moon" },
];

/** The preview width choices of the settings dialog, narrowest first. */
export const PREVIEW_WIDTH_CHOICES: readonly SegmentOption<PreviewWidth>[] = [
  { value: "narrow", label: text.settings.widthNarrow },
  { value: "medium", label: text.settings.widthMedium },
  { value: "wide", label: text.settings.widthWide },
];

/** The autosave delays offered, in milliseconds, shortest first. */
export const AUTOSAVE_DELAYS_MS: readonly number[] = [500, 1000, 1500, 3000, 5000];

/**
 * The delays the list offers while `current` is stored: the five fixed ones, and a delay the
 * store file holds from elsewhere in its place by size, so the list never shows another value
 * than the one in force.
 */
export function autosaveDelayOptions(current: number): readonly number[] {
  if (AUTOSAVE_DELAYS_MS.includes(current) || !Number.isFinite(current)) return AUTOSAVE_DELAYS_MS;
  return [...AUTOSAVE_DELAYS_MS, current].sort((a, b) => a - b);
}

/**
 * How an autosave delay reads in the list: the seconds as the shortest decimal number, a blank
 * and the same word for every entry (1000 reads "1 seconds").
 */
export function autosaveDelayLabel(ms: number): string {
  return `${String(ms / 1000)} ${text.settings.seconds}`;
}
