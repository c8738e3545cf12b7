import { describe, expect, it } from "vitest";
import type { Root } from "mdast";
import remarkParse from "remark-parse";
import { unified } from "unified";
import { previewChain } from "../../preview/renderChain";
import { frontMatterCases } from "../../test/frontMatterCases";
import { joinFrontMatter, splitFrontMatter } from "./frontMatter";

const previewParser = unified().use(remarkParse).use(previewChain.remarkPlugins ?? []).freeze();

describe("splitFrontMatter", () => {
  it.each([
    ["YAML, a blank line after", "---\ntitle: Field notes\ntags: [demo]\n---\n\n# Notes\n", "---\ntitle: Field notes\ntags: [demo]\n---\n\n"],
    ["YAML closed by three dots", "---\ntitle: Field notes\n...\n\n# Notes\n\n---\n", "---\ntitle: Field notes\n...\n\n"],
    ["TOML", '+++\ntitle = "x"\n+++\nBody\n', '+++\ntitle = "x"\n+++\n'],
    ["several blank and white-space lines after", "---\na: 1\n---\n\n  \n\t\nText\n", "---\na: 1\n---\n\n  \n\t\n"],
    ["fences with trailing spaces and tabs", "--- \t\na: 1\n---  \nText\n", "--- \t\na: 1\n---  \n"],
    ["Windows line endings", "---\r\na: 1\r\n---\r\n\r\nText\r\n", "---\r\na: 1\r\n---\r\n\r\n"],
    ["a block that ends the text", "---\na: 1\n---", "---\na: 1\n---"],
    ["a block after a byte order mark", "\uFEFF---\na: 1\n---\nText\n", "\uFEFF---\na: 1\n---\n"],
  ])("sets aside %s", (_name, text, frontMatter) => {
    const split = splitFrontMatter(text);
    expect(split.frontMatter).toBe(frontMatter);
    expect(split.frontMatter + split.body).toBe(text);
  });

  it.each([
    ["no front matter", "# Notes\n\nText\n"],
    ["an empty block: two rules", "---\n---\nText\n"],
    ["a YAML block holding a TOML fence, which is no mapping", "---\n+++\n---\nText\n"],
    ["a rule, then text and a rule", "---\n\nSome text\n\n---\n\nMore\n"],
    ["a rule and a heading underline", "---\nFoo\n---\n"],
    ["a fence after a blank line", "\n---\na: 1\n---\n"],
    ["a block that is never closed", "---\na: 1\nText\n"],
    ["four hyphens", "----\na: 1\n----\nText\n"],
    ["words after the fence", "--- yaml\na: 1\n---\nText\n"],
    ["mismatched fences", "---\na = 1\n+++\nText\n"],
    ["an indented fence", " ---\na: 1\n---\nText\n"],
    ["a lone fence", "---"],
    ["an empty text", ""],
  ])("leaves %s in the body", (_name, text) => {
    expect(splitFrontMatter(text)).toEqual({ frontMatter: "", body: text });
  });

  it.each([
    "---\ntitle: Field notes\n---\n\n# Notes\n",
    "+++\na = 1\n+++\nText\n",
    "--- \t\na: 1\n---  \nText\n",
    "---\r\na: 1\r\n---\r\nText\r\n",
    "---\n---\nText\n",
    "---\na: 1\n---",
    "----\na: 1\n----\nText\n",
    "--- yaml\na: 1\n---\nText\n",
    "---\na = 1\n+++\nText\n",
    " ---\na: 1\n---\nText\n",
    "\n---\na: 1\n---\n",
    "---\na: 1\nText\n",
    "\uFEFF---\na: 1\n---\nText\n",
    "\uFEFF# Title\n",
  ])("agrees with the preview's parser on %j", (text) => {
    const first = (previewParser.parse(text) as Root).children[0];
    const type: string | undefined = first?.type;
    // The parser counts after a byte order mark.
    const end = (first?.position?.end.offset ?? 0) + (text.startsWith("\uFEFF") ? 1 : 0);
    const parsed = first && (type === "yaml" || type === "toml") ? text.slice(0, end) : "";
    expect(splitFrontMatter(text).frontMatter.trimEnd()).toBe(parsed.trimEnd());
  });

  it.each(frontMatterCases)("sets aside what the preview hides of %s", (_name, text, frontMatter) => {
    const split = splitFrontMatter(text);
    expect(split.frontMatter.startsWith(frontMatter ?? "")).toBe(true);
    expect(split.frontMatter.slice((frontMatter ?? "").length).trim()).toBe("");
    expect(split.frontMatter + split.body).toBe(text);
  });
});

describe("joinFrontMatter", () => {
  it.each([
    ["no front matter", "", "Text\n", "Text\n"],
    ["a block with its line ending", "---\na: 1\n---\n\n", "Text\n", "---\na: 1\n---\n\nText\n"],
    ["a block that ended the text, before new text", "---\na: 1\n---", "Text\n", "---\na: 1\n---\nText\n"],
    ["a block that ended the text, nothing after it", "---\na: 1\n---", "", "---\na: 1\n---"],
  ])("joins %s", (_name, frontMatter, body, joined) => {
    expect(joinFrontMatter(frontMatter, body)).toBe(joined);
  });
});
