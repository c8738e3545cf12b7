import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { highlightTree } from "@lezer/highlight";
import { beforeAll, describe, expect, it } from "vitest";
import type { ResolvedTheme } from "../../shell/useTheme";
import { findCodeLanguage, markdownSupport } from "./markdownLanguage";
import { EDITOR_PALETTES, type EditorPalette } from "./palette";
import { editorTheme, markdownHighlightStyle } from "./theme";

// The CSS declarations that the highlight style gives the first character of `needle` in `doc`.
function declarationsAt(doc: string, needle: string, theme: ResolvedTheme): string {
  const style = markdownHighlightStyle(EDITOR_PALETTES[theme]);
  const state = EditorState.create({ doc, extensions: markdownSupport() });
  const tree = ensureSyntaxTree(state, doc.length, 5000)!;
  const at = doc.indexOf(needle);
  let classes = "";
  highlightTree(tree, style, (from, to, found) => {
    if (from <= at && at < to) classes = found;
  });
  const rules = new Map<string, string>();
  for (const rule of style.module!.getRules().matchAll(/\.(\S+)\s*\{([^}]*)\}/g)) rules.set(rule[1]!, rule[2]!);
  return classes
    .split(" ")
    .filter(Boolean)
    .map((name) => rules.get(name) ?? "")
    .join(";");
}

beforeAll(async () => {
  // Fenced code is coloured once its language has loaded; the editor loads it on first use.
  await findCodeLanguage("js")!.load();
});

type Case = { name: string; doc: string; at: string; colour: keyof EditorPalette | null; also?: string[] };

const cases: Case[] = [
  { name: "an ATX heading", doc: "# Title", at: "Title", colour: "heading", also: ["font-weight: 600"] },
  { name: "a level-6 heading", doc: "###### Small", at: "Small", colour: "heading", also: ["font-weight: 600"] },
  { name: "a setext heading", doc: "Title\n=====", at: "Title", colour: "heading", also: ["font-weight: 600"] },
  { name: "strong text", doc: "a **bold** b", at: "bold", colour: "emphasis", also: ["font-weight: 700"] },
  { name: "emphasis", doc: "a *slanted* b", at: "slanted", colour: "emphasis", also: ["font-style: italic"] },
  { name: "strikethrough", doc: "a ~~gone~~ b", at: "gone", colour: null, also: ["text-decoration: line-through"] },
  { name: "a link's text", doc: "[text](https://example.com)", at: "text", colour: "link", also: ["underline"] },
  { name: "a link's address", doc: "[text](https://example.com)", at: "https", colour: "link", also: ["underline"] },
  { name: "a bare web address", doc: "see www.example.com", at: "www", colour: "link", also: ["underline"] },
  { name: "inline code", doc: "a `code` b", at: "code", colour: "code", also: ["font-family: var(--font-mono)"] },
  { name: "a fenced block without language", doc: "```\nplain\n```", at: "plain", colour: "code" },
  { name: "a quote", doc: "> said", at: "said", colour: "quote", also: ["font-style: italic"] },
  { name: "a keyword in fenced code", doc: "```js\nconst x = 1;\n```", at: "const", colour: "keyword" },
  { name: "a string in fenced code", doc: "```js\nf('s');\n```", at: "'s'", colour: "string" },
  { name: "a number in fenced code", doc: "```js\nf(42);\n```", at: "42", colour: "number" },
  { name: "a boolean in fenced code", doc: "```js\nf(true);\n```", at: "true", colour: "number" },
  { name: "a line comment", doc: "```js\n// note\n```", at: "note", colour: "comment", also: ["font-style: italic"] },
  { name: "a block comment", doc: "```js\n/* note */\n```", at: "note", colour: "comment", also: ["font-style: italic"] },
  { name: "a list marker", doc: "- item", at: "-", colour: "text" },
  { name: "a thematic break", doc: "a\n\n***\n", at: "***", colour: "comment" },
];

describe.each(["light", "dark"] as const)("syntax colouring in the %s palette", (theme) => {
  it.each(cases)("$name", ({ doc, at, colour, also = [] }) => {
    const declarations = declarationsAt(doc, at, theme);
    if (colour) expect(declarations).toContain(`color: ${EDITOR_PALETTES[theme][colour]}`);
    else expect(declarations).not.toMatch(/(^|;|\s)color:/);
    for (const declaration of also) expect(declarations).toContain(declaration);
  });
});

describe("editor themes", () => {
  it.each([
    { theme: "light", dark: false },
    { theme: "dark", dark: true },
  ] as const)("the $theme theme tells the view whether it is dark", ({ theme, dark }) => {
    const state = EditorState.create({ extensions: editorTheme(theme) });
    expect(state.facet(EditorView.darkTheme)).toBe(dark);
  });

  it("hands out one theme per palette, so switching back mounts no new styles", () => {
    expect(editorTheme("dark")).toBe(editorTheme("dark"));
    expect(editorTheme("light")).not.toBe(editorTheme("dark"));
  });
});
