/** How many "\n" `text` holds between `from` (inclusive) and `to` (exclusive). */
export function countLineBreaks(text: string, from = 0, to = text.length): number {
  let breaks = 0;
  for (let at = text.indexOf("\n", from); at >= 0 && at < to; at = text.indexOf("\n", at + 1)) breaks++;
  return breaks;
}

/**
 * The `count` lines of `text` from 1-based line `first` on, lines ending at "\n" as
 * {@link countLineBreaks} counts them; without the last line's ending.
 */
export function linesOf(text: string, first: number, count: number): string {
  let start = 0;
  for (let line = 1; line < first; line++) {
    const at = text.indexOf("\n", start);
    if (at < 0) return "";
    start = at + 1;
  }
  let end = start - 1;
  for (let line = 0; line < count; line++) {
    end = text.indexOf("\n", end + 1);
    if (end < 0) return text.slice(start);
  }
  return text.slice(start, text[end - 1] === "\r" && end > start ? end - 1 : end);
}
