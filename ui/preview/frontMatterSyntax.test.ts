import type { Root } from "mdast";
import remarkParse from "remark-parse";
import { unified } from "unified";
import { describe, expect, it } from "vitest";
import { findFrontMatter } from "../text/frontMatter";
import { frontMatterCases, frontMatterLikeTexts } from "../test/frontMatterCases";
import { previewChain } from "./renderChain";

const parser = unified().use(remarkParse).use(previewChain.remarkPlugins ?? []).freeze();

/** The parser's front matter: the text up to the end of the closing fence, its kind and value. */
function parsedFrontMatter(text: string): { source: string; type: string; value: string } | null {
  const first = (parser.parse(text) as Root).children[0];
  if (!first || (first.type !== "yaml" && (first.type as string) !== "toml")) return null;
  // The parser counts after a byte order mark.
  const bom = text.startsWith("\uFEFF") ? 1 : 0;
  return { source: text.slice(0, bom + first.position!.end.offset!), type: first.type, value: (first as { value: string }).value };
}

/** What the rule says the parser should find. */
function expected(frontMatter: string | null) {
  if (frontMatter === null) return null;
  return {
    // The node ends with its closing fence, before the fence's line ending.
    source: frontMatter.replace(/(?:\r\n|\r|\n)$/, ""),
    type: frontMatter.replace(/^\uFEFF/, "").startsWith("+") ? "toml" : "yaml",
    // The lines between the fences.
    value: frontMatter
      .replace(/^\uFEFF/, "")
      .replace(/^[^\r\n]*(?:\r\n|\r|\n)/, "")
      .replace(/(?:\r\n|\r|\n)?[^\r\n]*(?:\r\n|\r|\n)?$/, ""),
  };
}

describe("the parser's front matter", () => {
  it.each(frontMatterCases)("follows the rule for %s", (_name, text, frontMatter) => {
    expect(parsedFrontMatter(text)).toEqual(expected(frontMatter));
  });

  it("agrees with the rule on texts made of front matter's lines", () => {
    const texts = frontMatterLikeTexts(3);
    let found = 0;
    for (let round = 0; round < 1500; round++) {
      const text = texts.text();
      const block = findFrontMatter(text);
      if (block) found++;
      expect(parsedFrontMatter(text)?.source, JSON.stringify(text)).toBe(expected(block && text.slice(0, block.end))?.source);
    }
    expect(found).toBeGreaterThan(50);
  });
});
