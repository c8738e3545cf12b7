// Front matter is metadata for other tools; the live editor would read its fences as a rule and
// a heading underline and write back something else entirely. It is therefore kept out of the
// editor and put back, byte for byte, in front of everything the editor reports.
import { findFrontMatter } from "../../text/frontMatter";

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

/**
 * Splits off the front matter block that the rendering chain hides (the rule of
 * `ui/text/frontMatter`). The block and the blank lines after it go to `frontMatter`; without
 * front matter, `frontMatter` is empty and `body` is the whole text.
 */
export function splitFrontMatter(text: string): FrontMatterSplit {
  const block = findFrontMatter(text);
  if (!block) return { frontMatter: "", body: text };
  let end = block.end;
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
