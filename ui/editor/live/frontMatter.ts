// Front matter is metadata for other tools; the live editor would read its fences as a rule and
// a heading underline and write back something else entirely. It is therefore kept out of the
// editor and put back, byte for byte, in front of everything the editor reports.

/** A document cut into its front matter and the Markdown after it. */
export interface FrontMatterSplit {
  /**
   * The front matter block with its fences and the line ending after the closing fence, followed
   * by any blank lines; empty when the document has none.
   */
  frontMatter: string;
  /** Everything after `frontMatter`. */
  body: string;
}

const LINE = /[^\r\n]*(?:\r\n|\r|\n|$)/y;

/** The lines of `text` from `start`, each with its line ending. */
function* linesFrom(text: string, start: number): Generator<{ line: string; end: number }> {
  let at = start;
  while (at < text.length) {
    LINE.lastIndex = at;
    const line = LINE.exec(text)![0];
    at += line.length;
    yield { line, end: at };
  }
}

/** The line without its line ending. */
const content = (line: string) => line.replace(/(?:\r\n|\r|\n)$/, "");

/** Fence lines: three hyphens (YAML) or three plus signs (TOML), trailing spaces or tabs allowed. */
const FENCES = [/^---[ \t]*$/, /^\+\+\+[ \t]*$/];

/**
 * Splits off a front matter block the way the rendering chain recognises one: at the very start
 * of the text, a line "---" (YAML) or "+++" (TOML), then any lines, then the first line with the
 * same fence. The block and the blank lines after it go to `frontMatter`; without a closed
 * block, `frontMatter` is empty and `body` is the whole text.
 */
export function splitFrontMatter(text: string): FrontMatterSplit {
  const none = { frontMatter: "", body: text };
  const lines = linesFrom(text, 0);
  const first = lines.next();
  if (first.done) return none;
  // A byte order mark is not part of the first line for the parser.
  const fence = FENCES.find((pattern) => pattern.test(content(first.value.line).replace(/^\uFEFF/, "")));
  // A fence that ends the text has no line after it, so it cannot open a block.
  if (!fence || !/[\r\n]$/.test(first.value.line)) return none;
  let end = -1;
  for (const { line, end: lineEnd } of lines) {
    if (fence.test(content(line))) {
      end = lineEnd;
      break;
    }
  }
  if (end < 0) return none;
  for (const { line, end: lineEnd } of linesFrom(text, end)) {
    if (content(line).trim() !== "") break;
    end = lineEnd;
  }
  return { frontMatter: text.slice(0, end), body: text.slice(end) };
}

/**
 * Puts `frontMatter` back in front of `body`. A block that ended the text without a line ending
 * gets one before a body that is not empty, so the closing fence stays on its own line.
 */
export function joinFrontMatter(frontMatter: string, body: string): string {
  if (frontMatter === "" || body === "" || /[\r\n]$/.test(frontMatter)) return frontMatter + body;
  return `${frontMatter}\n${body}`;
}
