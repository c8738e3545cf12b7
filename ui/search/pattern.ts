/** The three switches of a folder search; all off when the panel starts. */
export interface SearchOptions {
  /** Letter case must match. */
  caseSensitive: boolean;
  /** The match must begin and end at word boundaries. */
  wholeWord: boolean;
  /** The query is a regular expression instead of literal text. */
  regex: boolean;
}

/** The options of a new panel. */
export const NO_OPTIONS: SearchOptions = { caseSensitive: false, wholeWord: false, regex: false };

// The characters that carry a meaning in an expression; escaped, the query matches literally.
const SPECIAL = /[.*+?^${}()|[\]\\]/g;

/**
 * Compiles the query with the options into a global expression (case-insensitive unless
 * `caseSensitive`; no multi-line, dot-all or Unicode mode), or returns null for an empty query
 * or one that does not compile.
 */
export function buildPattern(query: string, options: SearchOptions): RegExp | null {
  if (query === "") return null;
  let source = options.regex ? query : query.replace(SPECIAL, "\\$&");
  if (options.wholeWord) source = `\\b(?:${source})\\b`;
  try {
    return new RegExp(source, options.caseSensitive ? "g" : "gi");
  } catch {
    return null;
  }
}

// Assertions that look past the matched text could see across a line end in the whole text.
const LOOKAROUND = /\(\?<?[=!]/;

/** A regular expression as its source and flags, as the host's file filter takes it. */
export interface ExpressionSource {
  source: string;
  flags: string;
}

/**
 * The expression that tests a whole file for `pattern` (see {@link fileFilterFor}), or null
 * when no such test is exact: lookarounds could look past a line's end in the whole text.
 */
export function fileFilterExpression(pattern: RegExp): ExpressionSource | null {
  if (LOOKAROUND.test(pattern.source)) return null;
  return { source: pattern.source, flags: pattern.flags.replace("g", "") + "m" };
}

/**
 * A quick test of a whole file for `pattern`: it answers false only when no line of the text can
 * hold a match, so such a file is passed over without splitting it into lines. A match within a
 * line is also a match of the multi-line expression in the whole text, unless lookarounds look
 * past the line's end; with those every file passes.
 */
export function fileFilterFor(pattern: RegExp): (text: string) => boolean {
  const expression = fileFilterExpression(pattern);
  if (!expression) return () => true;
  const whole = new RegExp(expression.source, expression.flags);
  return (text) => whole.test(text);
}
