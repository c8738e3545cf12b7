import type { IconName } from "../components";
import type { ThemePreference } from "../stores/settingsStore";

const NEXT: Readonly<Record<ThemePreference, ThemePreference>> = {
  system: "light",
  light: "dark",
  dark: "system",
};

const ICON: Readonly<Record<ThemePreference, IconName>> = {
  system: "monitor",
  light: "sun",
  dark: "moon",
};

/**
 * Returns the preference the theme button moves to: system → light → dark → system. A stored
 * value outside the cycle starts it again at light, as if it had been system.
 */
export function nextThemePreference(current: ThemePreference): ThemePreference {
  return NEXT[current] ?? "light";
}

/** Returns the icon the theme button shows for `preference`; the monitor stands for system. */
export function themeIcon(preference: ThemePreference): IconName {
  return ICON[preference] ?? "monitor";
}
