/// <reference types="node" />
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { MEDIA_QUERIES } from "./breakpoints";

// Read from disk: the test runner hands stylesheets to tests as empty modules.
const stylesheet = (file: string) => readFileSync(`${import.meta.dirname}/../${file}`, "utf8");

/** Whether a window `width` px wide matches a "(max-width: Npx)" query, as the engine decides it. */
function matchesAt(query: string, width: number): boolean {
  const bound = /^\(max-width: ([\d.]+)px\)$/.exec(query);
  if (!bound) throw new Error(`not a max-width query: ${query}`);
  return width <= Number(bound[1]);
}

describe("the layout's breakpoints", () => {
  it.each<[keyof typeof MEDIA_QUERIES, number, boolean]>([
    ["narrow", 681, false],
    ["narrow", 680, true],
    ["topbarBrand", 720, false],
    ["topbarBrand", 719.5, true],
    ["topbarCentre", 560, false],
    ["topbarCentre", 559.5, true],
  ])("%s at %d px: %s", (name, width, matches) => {
    expect(matchesAt(MEDIA_QUERIES[name], width)).toBe(matches);
  });

  it.each<[string, (keyof typeof MEDIA_QUERIES)[]]>([
    ["shell/TopBar.module.css", ["topbarBrand", "topbarCentre"]],
    ["editor/pane/SplitView.module.css", ["narrow"]],
  ])("%s switches at the same widths as the scripts", (file, names) => {
    const used = [...stylesheet(file).matchAll(/@media ([^{]+?)\s*\{/g)].map((match) => match[1]);
    expect(used).toEqual(names.map((name) => MEDIA_QUERIES[name]));
  });
});
