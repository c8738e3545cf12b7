// A long page renders its blocks only when they come into view, yet every heading's id depends on
// the texts of all the headings before it. This reads those texts straight from a block's
// source, without the rendering chain, for the blocks where that is certain to give what the
// chain gives; for any other block it answers null, and the block is rendered instead.
import { findFrontMatter } from "../../text/frontMatter";

const LINE_BREAK = /\r\n|\r|\n/;
const ATX_HEADING = /^ {0,3}(#{1,6})(?=[ \t]|$)(.*)$/;
// A line that puts a hash after indentation or container marks: possibly a heading inside a
// list, a quote or indented code, which only the parser can tell apart.
const HASH_AFTER_MARKS = /^[ \t>*+\-\d.)]*#/;
const FENCE_AT_LINE_START = /^(`{3,}|~{3,})(.*)$/;
const FENCE_ANYWHERE = /^[ \t>*+\-\d.)]*(`{3,}|~{3,})/;
// After container marks too: a quote or list item may hold the heading it underlines.
const SETEXT_UNDERLINE = /^[ \t>]*(=+|-+)[ \t]*$/;
// Characters whose meaning in a heading's text (emphasis, links, math, escapes, entities, raw
// HTML, strike-through) would make the rendered text differ from the source.
const MARKUP = /[\\_[\]!<>&$~\u0000]/;

/**
 * The texts of the headings of one block, in order, as the rendering chain gives them: what a
 * heading's id is made from. Null when the block holds anything that might make the chain read
 * its headings differently from the plain rules below (containers, raw HTML, math, fences that
 * are not at a line's start, setext underlines, inline markup). Front matter is skipped.
 */
export function scanHeadingTexts(text: string): string[] | null {
  if (text.includes("<") || text.includes("$$") || text.includes("\uFEFF")) return null;
  const texts: string[] = [];
  // Front matter renders as nothing; after it, lines read as they would at the text's start.
  const body = text.slice(findFrontMatter(text)?.end ?? 0);
  let fence: { mark: string; length: number } | null = null;
  let previousBlank = true;
  for (const line of body.split(LINE_BREAK)) {
    if (fence) {
      const close = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
      if (close && close[1][0] === fence.mark && close[1].length >= fence.length) fence = null;
      previousBlank = false;
      continue;
    }
    const opening = FENCE_AT_LINE_START.exec(line);
    if (opening) {
      // A backtick fence's info may not hold a backtick; such a line is a paragraph's text.
      if (opening[1][0] === "`" && opening[2].includes("`")) return null;
      fence = { mark: opening[1][0], length: opening[1].length };
      continue;
    }
    if (FENCE_ANYWHERE.test(line)) return null;
    const heading = ATX_HEADING.exec(line);
    if (heading) {
      const content = headingText(heading[2]);
      if (content === null) return null;
      texts.push(content);
    } else if (HASH_AFTER_MARKS.test(line)) {
      return null;
    } else if (!previousBlank && SETEXT_UNDERLINE.test(line)) {
      return null;
    }
    previousBlank = /^[ \t]*$/.test(line);
  }
  return texts;
}

// The text of an ATX heading's content, or null when inline markup might change it.
function headingText(raw: string): string | null {
  let content = raw.replace(/^[ \t]+/, "").replace(/[ \t]+$/, "");
  // The closing sequence: hashes alone, or after a space or tab.
  const closing = /(^|[ \t]+)#+$/.exec(content);
  if (closing) content = content.slice(0, closing.index).replace(/[ \t]+$/, "");
  let result = "";
  const pieces = content.split("`");
  // Single backticks that pair up are code spans, whose text is literal; anything else is left
  // to the parser.
  if (pieces.length % 2 === 0) return null;
  for (let index = 0; index < pieces.length; index++) {
    const piece = pieces[index];
    if (index % 2 === 0) {
      const plain = withoutLinks(piece);
      if (plain === null) return null;
      result += plain;
    } else {
      if (piece === "") return null;
      result += codeSpanText(piece);
    }
  }
  return result;
}

// Inline links whose target is a plain address, `[words](https://example.org/x)`, stand for
// their words.
const INLINE_LINK = /\[([^[\]]*)\]\(([\w:/.~%#?=&+-]*)\)/g;

// The text of a piece of a heading outside code spans, or null when markup might change it.
function withoutLinks(piece: string): string | null {
  let text = "";
  let last = 0;
  for (const link of piece.matchAll(INLINE_LINK)) {
    const between = plainText(piece.slice(last, link.index));
    const label = plainText(link[1]);
    if (between === null || label === null) return null;
    text += between + label;
    last = link.index + link[0].length;
  }
  const rest = plainText(piece.slice(last));
  return rest === null ? null : text + rest;
}

// The text of a stretch without links or code, or null when markup might change it.
function plainText(stretch: string): string | null {
  return MARKUP.test(stretch) ? null : withoutEmphasis(stretch);
}

// The text of `piece` without the asterisks of emphasis that wraps whole words: each opening
// run after a space (or the start) and before a letter or digit, closed by a run of the same
// length after a letter or digit and before a space (or the end). Null for any other asterisk,
// whose reading only the parser knows.
function withoutEmphasis(piece: string): string | null {
  if (!piece.includes("*")) return piece;
  let open = 0;
  let text = "";
  let last = 0;
  for (const run of piece.matchAll(/\*+/g)) {
    const at = run.index;
    const before = at === 0 ? " " : piece[at - 1];
    const after = at + run[0].length === piece.length ? " " : piece[at + run[0].length];
    const length = run[0].length;
    if (length > 3) return null;
    if (open === 0 && /[ \t]/.test(before) && WORD.test(after)) {
      open = length;
    } else if (open === length && WORD.test(before) && /[ \t]/.test(after)) {
      open = 0;
    } else {
      return null;
    }
    text += piece.slice(last, at);
    last = at + length;
  }
  return open === 0 ? text + piece.slice(last) : null;
}

const WORD = /^[\p{L}\p{N}]$/u;

// A code span's text: one space is stripped from each end when both ends have one and the span
// is not spaces alone.
function codeSpanText(piece: string): string {
  if (piece.length >= 2 && piece.startsWith(" ") && piece.endsWith(" ") && piece.trim() !== "") return piece.slice(1, -1);
  return piece;
}
