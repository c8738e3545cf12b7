/** One match within one line of a file. */
export interface SearchMatch {
  /** 1-based line number. */
  line: number;
  /** 1-based position of the match in the line, in UTF-16 code units. */
  column: number;
  /** The line, cut to its first PREVIEW_CHARS code units. */
  text: string;
  /** 0-based start of the match in the line. */
  matchStart: number;
  /** Length of the match; 1 for an empty match, so that one character is highlighted. */
  matchLength: number;
}

/** Characters of a line kept for the preview. */
export const PREVIEW_CHARS = 200;

/**
 * Finds the matches of the global `pattern` in `text`, line by line (lines end at line feeds; a
 * carriage return stays on its line), left to right within a line, at most `limit` of them.
 * After an empty match the search goes on one character further.
 */
export function matchLines(text: string, pattern: RegExp, limit: number): SearchMatch[] {
  const matches: SearchMatch[] = [];
  let start = 0;
  for (let line = 1; matches.length < limit; line++) {
    const feed = text.indexOf("\n", start);
    const end = feed < 0 ? text.length : feed;
    const content = text.slice(start, end);
    pattern.lastIndex = 0;
    while (matches.length < limit) {
      const found = pattern.exec(content);
      if (found === null) break;
      const length = found[0].length;
      matches.push({
        line,
        column: found.index + 1,
        text: content.slice(0, PREVIEW_CHARS),
        matchStart: found.index,
        matchLength: length === 0 ? 1 : length,
      });
      if (length === 0) pattern.lastIndex = found.index + 1;
    }
    if (feed < 0) break;
    start = feed + 1;
  }
  return matches;
}
