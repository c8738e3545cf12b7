/// <reference types="node" />
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

// Read from disk: the test runner hands stylesheets to tests as empty modules.
const css = readFileSync(`${import.meta.dirname}/global.css`, "utf8");

/** The custom properties declared directly in the first rule whose selector is `selector`. */
function declarations(selector: string): Map<string, string> {
  const start = css.indexOf(`\n${selector} {`);
  if (start < 0) throw new Error(`no rule for ${selector}`);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("\n}", start));
  const found = new Map<string, string>();
  const withoutComments = body.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const match of withoutComments.matchAll(/(--[\w-]+|color-scheme)\s*:\s*([^;]+);/g)) {
    found.set(match[1], match[2].replace(/\s+/g, " ").trim());
  }
  return found;
}

const light = declarations(":root");
const dark = declarations('[data-theme="dark"]');

describe("design tokens", () => {
  it.each([
    ["--space-0", "0"], ["--space-4", "1rem"], ["--space-8", "4rem"],
    ["--radius-xs", "4px"], ["--radius-pill", "999px"],
    ["--text-base", "0.9375rem"], ["--leading-normal", "1.55"], ["--weight-semibold", "600"],
    ["--titlebar-height", "44px"], ["--tabbar-height", "38px"], ["--statusbar-height", "26px"],
    ["--sidebar-width", "268px"], ["--sidebar-min-width", "180px"], ["--sidebar-max-width", "480px"],
    ["--ease-standard", "cubic-bezier(0.2, 0, 0, 1)"], ["--duration-normal", "0.18s"],
    ["--brand-600", "#4f46e5"], ["--brand-contrast", "#ffffff"],
    ["--color-bg", "#ffffff"], ["--color-text", "#1f2430"], ["--color-accent", "var(--brand-600)"],
    ["--color-accent-hover", "var(--brand-700)"], ["--color-text-link", "var(--brand-600)"],
    ["--color-danger", "#dc2626"], ["--color-focus-ring", "rgba(99, 102, 241, 0.55)"],
    ["color-scheme", "light"],
  ])("declares %s as %s by default", (token, value) => {
    expect(light.get(token)).toBe(value);
  });

  it.each([
    ["--color-bg", "#16181d"], ["--color-bg-elevated", "#1e2127"], ["--color-text", "#e6e8ee"],
    ["--color-text-link", "#a5b4fc"], ["--color-accent", "#818cf8"], ["--color-danger", "#f87171"],
    ["--shadow-sm", "0 1px 2px rgba(0, 0, 0, 0.4)"], ["color-scheme", "dark"],
  ])("switches %s to %s in the dark theme", (token, value) => {
    expect(dark.get(token)).toBe(value);
  });

  it("changes only colours, shadows and the colour scheme in the dark theme", () => {
    const others = [...dark.keys()].filter(
      (name) => !/^--(color|shadow)-/.test(name) && name !== "color-scheme",
    );
    expect(others).toEqual([]);
  });

  it("overrides in the dark theme only tokens that have a light value", () => {
    expect([...dark.keys()].filter((name) => !light.has(name))).toEqual([]);
  });

  it("gives every themed colour of the light theme a dark value", () => {
    const sameInBothThemes = ["--color-overlay"];
    const missing = [...light.keys()].filter(
      (name) =>
        /^--(color|shadow)-/.test(name) && !dark.has(name) && !sameInBothThemes.includes(name),
    );
    expect(missing).toEqual([]);
  });
});
