import { useEffect, useLayoutEffect, useState } from "react";
import { useSettingsStore, type ThemePreference } from "../stores/settingsStore";

/** The theme actually shown. */
export type ResolvedTheme = "light" | "dark";

/** The media query that matches while the system prefers a dark appearance. */
export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

/**
 * Returns the theme to show for `preference`: "light" and "dark" stand for themselves, any
 * other preference follows the system (`systemDark`).
 */
export function resolveTheme(preference: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (preference === "light" || preference === "dark") return preference;
  return systemDark ? "dark" : "light";
}

// A page without media-query support counts as not preferring dark.
function darkSchemeQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(DARK_SCHEME_QUERY) : null;
}

/**
 * Returns the theme preference and the resolved theme, following the system's appearance
 * while mounted, and keeps the root element's `data-theme` attribute equal to the resolved
 * theme (set at start and on every change; left in place on unmount, since other users of the
 * hook write the same value).
 */
export function useTheme(): { preference: ThemePreference; resolved: ResolvedTheme } {
  const preference = useSettingsStore((state) => state.theme);
  const [systemDark, setSystemDark] = useState(() => darkSchemeQuery()?.matches ?? false);

  useEffect(() => {
    const query = darkSchemeQuery();
    if (!query) return;
    // The appearance may have changed between the first render and this subscription.
    setSystemDark(query.matches);
    const follow = (event: MediaQueryListEvent) => setSystemDark(event.matches);
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);

  const resolved = resolveTheme(preference, systemDark);

  // Before paint, so a theme switch never shows one frame in the old colours.
  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-theme", resolved);
  }, [resolved]);

  return { preference, resolved };
}
