import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { tags } from "@lezer/highlight";
import type { ResolvedTheme } from "../../shell/useTheme";
import { EDITOR_PALETTES, type EditorPalette } from "./palette";

/**
 * Returns the syntax colouring of Markdown (and of the languages inside fenced code) in the
 * colours of `palette`.
 */
export function markdownHighlightStyle(palette: EditorPalette): HighlightStyle {
  return HighlightStyle.define([
    // The sub-tags heading1 .. heading6 fall back to this rule.
    { tag: tags.heading, color: palette.heading, fontWeight: "600" },
    { tag: tags.strong, color: palette.emphasis, fontWeight: "700" },
    { tag: tags.emphasis, color: palette.emphasis, fontStyle: "italic" },
    { tag: tags.strikethrough, textDecoration: "line-through" },
    { tag: [tags.link, tags.url], color: palette.link, textDecoration: "underline" },
    { tag: tags.monospace, color: palette.code, fontFamily: "var(--font-mono)" },
    { tag: tags.quote, color: palette.quote, fontStyle: "italic" },
    { tag: tags.keyword, color: palette.keyword },
    { tag: tags.string, color: palette.string },
    { tag: [tags.number, tags.bool], color: palette.number },
    // Line, block and doc comments are sub-tags of comment.
    { tag: tags.comment, color: palette.comment, fontStyle: "italic" },
    { tag: tags.list, color: palette.text },
    { tag: tags.contentSeparator, color: palette.comment },
  ]);
}

/** Returns the CodeMirror theme (chrome and search panel) in the colours of `palette`. */
export function editorChrome(palette: EditorPalette, dark: boolean): Extension {
  return EditorView.theme(
    {
      "&": {
        height: "100%",
        color: palette.text,
        backgroundColor: palette.background,
        // The settings layer writes the size on the root element; before it has, the body size
        // keeps the editor readable.
        fontSize: "var(--editor-font-size, var(--text-base))",
      },
      "&.cm-focused": { outline: "none" },
      ".cm-scroller": {
        fontFamily: "var(--font-mono)",
        lineHeight: "var(--leading-relaxed)",
        paddingTop: "var(--space-4)",
        paddingBottom: "var(--space-4)",
      },
      ".cm-content": {
        caretColor: palette.caret,
        paddingLeft: "var(--space-5)",
        paddingRight: "var(--space-5)",
      },
      ".cm-cursor, .cm-dropCursor": { borderLeft: `2px solid ${palette.caret}` },
      // The base theme's focused-selection rule is this specific; anything shorter loses to it.
      "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
        { backgroundColor: palette.selection },
      ".cm-selectionMatch": { backgroundColor: palette.selection },
      ".cm-gutters": {
        backgroundColor: palette.gutterBackground,
        color: palette.gutterText,
        border: "none",
      },
      ".cm-lineNumbers .cm-gutterElement": { padding: "0 var(--space-3) 0 var(--space-4)" },
      ".cm-activeLine": { backgroundColor: palette.activeLine },
      ".cm-activeLineGutter": { backgroundColor: "transparent", color: palette.text },
      ".cm-panels": { backgroundColor: "var(--color-bg-subtle)", color: "var(--color-text)" },
      ".cm-panels.cm-panels-top": { borderBottom: "1px solid var(--color-border)" },
      ".cm-search": {
        display: "flex",
        flexWrap: "wrap",
        alignItems: "center",
        gap: "var(--space-1)",
        fontFamily: "var(--font-sans)",
        fontSize: "var(--text-sm)",
      },
      // The panel's own margins would double the gap between the wrapped items.
      ".cm-search input, .cm-search button, .cm-search label": { margin: "0" },
      ".cm-textfield": {
        backgroundColor: "var(--color-bg-elevated)",
        color: "var(--color-text)",
        border: "1px solid var(--color-border)",
        borderRadius: "var(--radius-sm)",
        padding: "4px 8px",
        fontFamily: "var(--font-mono)",
        fontSize: "inherit",
      },
      ".cm-textfield:focus": { borderColor: "var(--color-accent)", outline: "none" },
      ".cm-button": {
        backgroundImage: "none",
        backgroundColor: "transparent",
        color: "var(--color-text)",
        border: "1px solid var(--color-border)",
        borderRadius: "var(--radius-sm)",
      },
      ".cm-button:active": { backgroundImage: "none", backgroundColor: "var(--color-bg-active)" },
      ".cm-panel.cm-search [name=close]": { color: "var(--color-text-secondary)" },
    },
    { dark },
  );
}

const themes = new Map<ResolvedTheme, Extension>();

/**
 * Returns the editor theme and syntax colouring of `theme`. The same value is returned for the
 * same theme, so switching back and forth mounts no new style sheets.
 */
export function editorTheme(theme: ResolvedTheme): Extension {
  let extension = themes.get(theme);
  if (!extension) {
    const palette = EDITOR_PALETTES[theme];
    extension = [editorChrome(palette, theme === "dark"), syntaxHighlighting(markdownHighlightStyle(palette))];
    themes.set(theme, extension);
  }
  return extension;
}
