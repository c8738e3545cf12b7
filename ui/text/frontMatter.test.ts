import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { frontMatterCases, frontMatterLikeTexts } from "../test/frontMatterCases";
import { findFrontMatter, frontMatterReach } from "./frontMatter";

describe("findFrontMatter", () => {
  it.each(frontMatterCases)("%s", (_name, text, frontMatter) => {
    const found = findFrontMatter(text);
    expect(found && text.slice(0, found.end)).toBe(frontMatter);
    if (found) expect(found.kind).toBe(frontMatter!.replace(/^\uFEFF/, "").startsWith("+") ? "toml" : "yaml");
  });
});

describe("the front matter of documents from elsewhere", () => {
  // Each: an installed document that opens with metadata, and what follows the metadata.
  it.each([
    ["node_modules/jszip/CHANGES.md", "### v3.10.2"],
    ["node_modules/jszip/sponsors.md", "[JSZip](https://github.com/Stuk/jszip) was created"],
  ])("reads the metadata of %s, up to its closing fence", (file, after) => {
    const text = readFileSync(path.join(process.cwd(), file), "utf8");
    const found = findFrontMatter(text);
    expect(found).not.toBeNull();
    expect(text.slice(0, found!.end)).toMatch(/\n---\r?\n$/);
    expect(text.slice(found!.end).trimStart().startsWith(after)).toBe(true);
  });
});

describe("frontMatterReach", () => {
  it.each<[string, string, number]>([
    ["front matter: its closing fence", "---\na: 1\n---\nbody\n", 13],
    ["a first line that opens nothing", "# Title\n\ntext\n", 8],
    ["a line that is no mapping", "---\n\nSome text\n\nmore\n", 15],
    ["a block never closed", "---\na: 1\nb: 2\n", 14],
    ["a first line without a line ending", "---", 3],
    ["an empty text", "", 0],
  ])("%s", (_name, text, reach) => {
    expect(frontMatterReach(text)).toBe(reach);
  });

  it("answers alike for every edit beyond it", () => {
    const texts = frontMatterLikeTexts(7);
    let compared = 0;
    let withFrontMatter = 0;
    for (let round = 0; round < 2000; round++) {
      const text = texts.text();
      const reach = frontMatterReach(text);
      if (findFrontMatter(text)) withFrontMatter++;
      if (reach >= text.length) continue;
      const at = reach + 1 + texts.below(text.length - reach);
      const edited = text.slice(0, at) + texts.line() + text.slice(Math.min(text.length, at + texts.below(3)));
      expect(findFrontMatter(edited), JSON.stringify({ text, edited })).toEqual(findFrontMatter(text));
      compared++;
    }
    expect(compared).toBeGreaterThan(1000);
    expect(withFrontMatter).toBeGreaterThan(50);
  });
});
