// The look of the code editors inside the live editor's code blocks. The library's own choice
// is a dark theme whatever the page's theme is; these colours are custom properties instead,
// declared per theme in the live editor's style sheet, so one extension serves both themes and
// nothing has to be rebuilt when the theme changes.
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { tags } from "@lezer/highlight";

const highlightStyle = HighlightStyle.define([
  { tag: tags.keyword, color: "var(--live-code-keyword)" },
  { tag: [tags.string, tags.regexp, tags.special(tags.string)], color: "var(--live-code-string)" },
  { tag: [tags.number, tags.bool, tags.null, tags.atom], color: "var(--live-code-number)" },
  {
    tag: [tags.function(tags.variableName), tags.function(tags.propertyName), tags.heading],
    color: "var(--live-code-title)",
  },
  { tag: [tags.typeName, tags.className, tags.tagName, tags.attributeName], color: "var(--live-code-name)" },
  { tag: tags.comment, color: "var(--color-text-tertiary)", fontStyle: "italic" },
  { tag: [tags.operator, tags.punctuation], color: "var(--color-text-secondary)" },
  { tag: tags.strong, fontWeight: "700" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.link, color: "var(--color-text-link)", textDecoration: "underline" },
]);

const chrome = EditorView.theme({
  "&": { color: "var(--color-code-text)" },
  ".cm-content": { caretColor: "var(--color-accent)" },
  ".cm-cursor, .cm-dropCursor": { borderLeftColor: "var(--color-accent)" },
  "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
    { backgroundColor: "var(--color-bg-selected)" },
  ".cm-selectionMatch": { backgroundColor: "var(--color-bg-selected)" },
  ".cm-gutters": { color: "var(--color-text-tertiary)" },
  // The caret's line is marked only while the caret is in this block, not in every block at once.
  ".cm-activeLine": { backgroundColor: "transparent" },
  "&.cm-focused .cm-activeLine": { backgroundColor: "var(--color-bg-hover)" },
  ".cm-activeLineGutter": { backgroundColor: "transparent" },
  "&.cm-focused .cm-activeLineGutter": { color: "var(--color-text-secondary)" },
  ".cm-matchingBracket, &.cm-focused .cm-matchingBracket": {
    backgroundColor: "var(--color-accent-soft)",
    outline: "none",
  },
});

/** The code blocks' editor theme and syntax colouring, in the application's colours of either theme. */
export const codeBlockTheme: Extension = [chrome, syntaxHighlighting(highlightStyle)];
