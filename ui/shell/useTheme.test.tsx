import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetSettingsForTests, useSettingsStore, type ThemePreference } from "../stores/settingsStore";
import { DARK_SCHEME_QUERY, resolveTheme, useTheme, type ResolvedTheme } from "./useTheme";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A media query list whose answer the test switches, as the system's appearance setting does. */
class FakeDarkQuery {
  readonly media = DARK_SCHEME_QUERY;
  readonly listeners = new Set<(event: { matches: boolean }) => void>();
  constructor(public matches: boolean) {}
  addEventListener(type: string, listener: (event: { matches: boolean }) => void) {
    if (type === "change") this.listeners.add(listener);
  }
  removeEventListener(type: string, listener: (event: { matches: boolean }) => void) {
    if (type === "change") this.listeners.delete(listener);
  }
  switchTo(matches: boolean) {
    this.matches = matches;
    for (const listener of [...this.listeners]) listener({ matches });
  }
}

function systemPrefersDark(dark: boolean): FakeDarkQuery {
  const query = new FakeDarkQuery(dark);
  vi.stubGlobal("matchMedia", (text: string) => {
    expect(text).toBe(DARK_SCHEME_QUERY);
    return query;
  });
  return query;
}

function renderUseTheme() {
  const result: { current?: ReturnType<typeof useTheme> } = {};
  function Probe() {
    result.current = useTheme();
    return null;
  }
  const root = createRoot(document.createElement("div"));
  act(() => root.render(<Probe />));
  return { result, unmount: () => act(() => root.unmount()) };
}

const dataTheme = () => document.documentElement.getAttribute("data-theme");

beforeEach(resetSettingsForTests);
afterEach(() => {
  document.documentElement.removeAttribute("data-theme");
  resetSettingsForTests();
});

describe("resolveTheme", () => {
  it.each<[ThemePreference, boolean, ResolvedTheme]>([
    ["system", false, "light"],
    ["system", true, "dark"],
    ["light", true, "light"],
    ["light", false, "light"],
    ["dark", false, "dark"],
    ["dark", true, "dark"],
  ])("%s with the system dark %s is %s", (preference, systemDark, resolved) => {
    expect(resolveTheme(preference, systemDark)).toBe(resolved);
  });
});

describe("useTheme at start", () => {
  it.each<[ThemePreference, boolean | "no media queries", ResolvedTheme]>([
    ["system", true, "dark"],
    ["system", false, "light"],
    ["system", "no media queries", "light"],
    ["light", true, "light"],
    ["dark", false, "dark"],
    ["dark", "no media queries", "dark"],
  ])("with %s and the system dark %s sets data-theme %s", (preference, system, resolved) => {
    if (system === "no media queries") vi.stubGlobal("matchMedia", undefined);
    else systemPrefersDark(system);
    useSettingsStore.getState().setTheme(preference);

    const { result, unmount } = renderUseTheme();
    expect(result.current).toStrictEqual({ preference, resolved });
    expect(dataTheme()).toBe(resolved);
    unmount();
  });
});

describe("useTheme while mounted", () => {
  it.each<[ThemePreference, ResolvedTheme]>([
    ["system", "dark"],
    ["light", "light"],
  ])("with %s, the system turning dark gives %s", (preference, afterSwitch) => {
    const query = systemPrefersDark(false);
    useSettingsStore.getState().setTheme(preference);
    const { result, unmount } = renderUseTheme();
    expect(dataTheme()).toBe("light");

    act(() => query.switchTo(true));
    expect(dataTheme()).toBe(afterSwitch);
    expect(result.current?.resolved).toBe(afterSwitch);
    unmount();
  });

  it("follows a change of the preference", () => {
    systemPrefersDark(true);
    useSettingsStore.getState().setTheme("light");
    const { result, unmount } = renderUseTheme();
    expect(dataTheme()).toBe("light");

    act(() => useSettingsStore.getState().setTheme("system"));
    expect(result.current).toStrictEqual({ preference: "system", resolved: "dark" });
    expect(dataTheme()).toBe("dark");
    unmount();
  });

  it("stops following the system when unmounted", () => {
    const query = systemPrefersDark(false);
    const { unmount } = renderUseTheme();
    expect(query.listeners.size).toBe(1);
    unmount();
    expect(query.listeners.size).toBe(0);
    query.switchTo(true);
    expect(dataTheme()).toBe("light");
  });
});
