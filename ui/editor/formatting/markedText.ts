import type { TextWithSelection } from "./formatCommands";

// Markdown's own "|" and "[]" appear in tables and links, so these marks differ from the source
// editor's: "^" is a caret, "{" and "}" enclose a selected range.

/** Splits a marked text into the plain text and its selection. For tests. */
export function parseMarkedText(marked: string): TextWithSelection {
  const caret = marked.indexOf("^");
  if (caret >= 0) return { text: marked.replace("^", ""), from: caret, to: caret };
  const from = marked.indexOf("{");
  const to = marked.indexOf("}") - 1;
  if (from < 0 || to < from) throw new Error(`No selection marked in ${JSON.stringify(marked)}`);
  return { text: marked.replace("{", "").replace("}", ""), from, to };
}

/** Writes a selection into its text, the way parseMarkedText reads it. For tests. */
export function markText({ text, from, to }: TextWithSelection): string {
  if (from === to) return `${text.slice(0, from)}^${text.slice(from)}`;
  return `${text.slice(0, from)}{${text.slice(from, to)}}${text.slice(to)}`;
}
