import { describe, expect, it } from "vitest";
import type { ThemePreference } from "../stores/settingsStore";
import { nextThemePreference, themeIcon } from "./themeCycle";

describe("the theme cycle", () => {
  it.each<[ThemePreference, ThemePreference]>([
    ["system", "light"],
    ["light", "dark"],
    ["dark", "system"],
  ])("goes from %s to %s", (current, next) => {
    expect(nextThemePreference(current)).toBe(next);
  });

  it("comes back to where it started after three steps", () => {
    let preference: ThemePreference = "system";
    const seen: ThemePreference[] = [];
    for (let step = 0; step < 3; step += 1) {
      preference = nextThemePreference(preference);
      seen.push(preference);
    }
    expect(seen).toEqual(["light", "dark", "system"]);
  });

  it("restarts at light from a value no release wrote", () => {
    expect(nextThemePreference("sepia" as ThemePreference)).toBe("light");
  });
});

describe("the theme icon", () => {
  it.each<[ThemePreference, string]>([
    ["system", "monitor"],
    ["light", "sun"],
    ["dark", "moon"],
    ["sepia" as ThemePreference, "monitor"],
  ])("for %s is %s", (preference, icon) => {
    expect(themeIcon(preference)).toBe(icon);
  });
});
