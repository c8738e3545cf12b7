import type { SearchOptions } from "./pattern";

// Punctuation that a backslash makes stand for itself.
const ESCAPED_LITERAL = /[\^$\\.*+?()[\]{}|/-]/;
// What may follow another escape (\u0041, \x41, \k<name>, \12, \d{2}): passed over with it.
const ESCAPE_TAIL = /[A-Za-z0-9{}<>,_]/;
const QUANTIFIER = /^\{(\d+)(,\d*)?\}/;

function longestAsciiRun(text: string): string {
  let best = "";
  for (const run of text.split(/[^\x00-\x7f]+/)) if (run.length > best.length) best = run;
  return best;
}

// Index just past the class that opens at `start`.
function skipClass(source: string, start: number): number {
  let i = start + 1;
  if (source[i] === "^") i++;
  while (i < source.length && source[i] !== "]") i += source[i] === "\\" ? 2 : 1;
  return i + 1;
}

// Index just past the group that opens at `start`, nested groups and classes included.
function skipGroup(source: string, start: number): number {
  let depth = 0;
  let i = start;
  while (i < source.length) {
    const c = source[i];
    if (c === "\\") i += 2;
    else if (c === "[") i = skipClass(source, i);
    else {
      if (c === "(") depth++;
      else if (c === ")" && --depth === 0) return i + 1;
      i++;
    }
  }
  return i;
}

/**
 * The longest run of literal characters that every match of a (valid) expression consumes: the
 * characters outside groups and classes, between the atoms that can match other text, with a
 * character that a quantifier may leave out taken away. Null when there is none, or when an
 * alternation at the top level lets a match avoid every run.
 */
export function requiredTextOfExpression(source: string): string | null {
  let best = "";
  let run = "";
  const endRun = () => {
    const ascii = longestAsciiRun(run);
    if (ascii.length > best.length) best = ascii;
    run = "";
  };
  let i = 0;
  while (i < source.length) {
    const c = source[i];
    const quantifier = QUANTIFIER.exec(source.slice(i));
    if (c === "*" || c === "?" || (quantifier && Number(quantifier[1]) === 0)) {
      // The character before may be left out.
      run = run.slice(0, -1);
      endRun();
      i += quantifier ? quantifier[0].length : 1;
      if (source[i] === "?") i++;
    } else if (c === "+" || quantifier) {
      // The character before is there at least once; what follows may not come right after it.
      endRun();
      i += quantifier ? quantifier[0].length : 1;
      if (source[i] === "?") i++;
    } else if (c === "|") {
      return null;
    } else if (c === "\\") {
      const escaped = source[i + 1] ?? "";
      if (ESCAPED_LITERAL.test(escaped)) {
        run += escaped;
        i += 2;
      } else {
        endRun();
        i += 2;
        while (i < source.length && ESCAPE_TAIL.test(source[i])) i++;
      }
    } else if (c === "[") {
      endRun();
      i = skipClass(source, i);
    } else if (c === "(") {
      endRun();
      i = skipGroup(source, i);
    } else if (c === "." || c === "^" || c === "$") {
      endRun();
      i++;
    } else {
      run += c;
      i++;
    }
  }
  endRun();
  return best === "" ? null : best;
}

/**
 * Text that every file holding a match must contain, for the host to leave out the other files
 * unread by the page: the longest run of ASCII characters of a literal query, or of the literal
 * characters an expression always consumes. Without case sensitivity ASCII letters still only
 * ever match ASCII letters (the expression has no Unicode mode), so the host may compare them
 * without case. Null when there is no such text.
 */
export function requiredTextOf(query: string, options: SearchOptions): string | null {
  if (options.regex) return requiredTextOfExpression(query);
  const text = longestAsciiRun(query);
  return text === "" ? null : text;
}
