// Leading white space, a bullet or ordered-list marker, white space, then the box itself.
const TASK_BOX = /^(\s*(?:[-*+]|\d+[.)])\s+)\[( |x|X)\]/;

/**
 * Flips the task box on the 1-based `line` of `text`: "[ ]" becomes "[x]", "[x]" or "[X]"
 * becomes "[ ]"; everything else on the line stays as written. Returns `text` itself when the
 * line does not exist or does not start with a list item carrying a box.
 */
export function toggleTaskAtLine(text: string, line: number): string {
  const lines = text.split("\n");
  const index = line - 1;
  if (!Number.isInteger(index) || index < 0 || index >= lines.length) return text;

  const match = TASK_BOX.exec(lines[index]);
  if (!match) return text;

  const box = match[2] === " " ? "[x]" : "[ ]";
  lines[index] = match[1] + box + lines[index].slice(match[0].length);
  return lines.join("\n");
}

/**
 * The text after a click on the task box of the 1-based `line` of a page rendered from
 * `renderedText`, for a document that holds `currentText` now; null when the document changed
 * since that page was rendered, because the line number then may name another line.
 */
export function toggleRenderedTask(currentText: string, renderedText: string, line: number): string | null {
  return currentText === renderedText ? toggleTaskAtLine(currentText, line) : null;
}
