import { normalizeUri } from "micromark-util-sanitize-uri";
import type { FootnoteCall } from "./protocol";

// A footnote call `[^label]` is a call only when the document defines the label somewhere, and
// its number depends on every call before it. The page therefore needs to know which labels each
// block may call and, for a long page whose blocks render only when asked for, which calls a
// block makes without rendering it. This reads both from a block's source; where the source
// alone might not tell what the rendering chain makes of a call, it answers null and the block is
// rendered instead.

// What a footnote label may hold: no brackets unless escaped, no white space.
const CALL = /\[\^((?:\\[\\[\]]|\\(?![\\[\]])|[^\\[\]\s])+)\]/g;
// The longest label the parser reads.
const LABEL_MAX = 999;

/** The identifier of a footnote label: what every spelling of one footnote shares. */
export function footnoteIdentifier(label: string): string {
  // Labels hold no white space; case is folded as the parser folds it.
  return label.toLowerCase().toUpperCase();
}

/** The part of a call's id, and of its note's, that names the footnote `identifier`. */
export function footnoteIdPart(identifier: string): string {
  return normalizeUri(identifier.toLowerCase());
}

/**
 * Every footnote the text may call, by identifier, with the label as first written: whatever
 * the rendering finds to be a call is among them.
 */
export function footnoteMentions(text: string): Map<string, string> {
  const mentions = new Map<string, string>();
  if (!text.includes("[^")) return mentions;
  for (const match of text.matchAll(CALL)) {
    const identifier = footnoteIdentifier(match[1]);
    if (!mentions.has(identifier)) mentions.set(identifier, match[1]);
  }
  return mentions;
}

// Anything that might make a bracketed label something other than a call, or hide it: code,
// HTML and autolinks, escapes, math, definitions, front matter, a fence of tildes.
const UNCERTAIN = /[`<\\$]|~~~|\]:|^(?:---|\+\+\+)|^\uFEFF/;
// An inline link or image to a plain address: it holds no call.
const PLAIN_LINK = /!?\[([^[\]]*)\]\([\w:/.~%#?=&+-]*\)/g;
// Text that may start an address the parser links by itself, which could run over a label.
const BARE_ADDRESS = /:\/\/|www\./i;
// Indentation that may make a line code.
const DEEP_INDENT = /\t| {4}/;
// A table row, whose cells beyond the header's are dropped.
const TABLE_ROW = /\|/;

/**
 * The footnote calls the rendering chain finds in `text`, in order, given that the document
 * defines the footnotes for which `defined` answers true; null when the source alone does not
 * tell (code, HTML, escapes, brackets other than calls and plain links, indentation, ...).
 */
export function scanFootnoteCalls(text: string, defined: (identifier: string) => boolean): FootnoteCall[] | null {
  if (!text.includes("[^")) return [];
  const calls: FootnoteCall[] = [];
  const spans: Array<[number, number]> = [];
  for (const match of text.matchAll(CALL)) {
    const identifier = footnoteIdentifier(match[1]);
    if (!defined(identifier)) continue;
    if (match[1].length > LABEL_MAX) return null;
    calls.push([identifier, footnoteIdPart(identifier)]);
    spans.push([match.index, match.index + match[0].length]);
  }
  if (calls.length === 0) return calls;
  if (UNCERTAIN.test(text)) return null;

  // What is left once the calls are taken out must hold no other brackets than plain links,
  // whose text is no label, and nothing that could turn into a link by itself.
  let rest = "";
  let last = 0;
  for (const [start, end] of spans) {
    if (text[start - 1] === "!") return null;
    const lineStart = text.lastIndexOf("\n", start) + 1;
    if (DEEP_INDENT.test(text.slice(lineStart, start))) return null;
    const lineEnd = text.indexOf("\n", end);
    if (TABLE_ROW.test(text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd))) return null;
    rest += `${text.slice(last, start)} `;
    last = end;
  }
  rest += text.slice(last);
  for (const link of rest.matchAll(PLAIN_LINK)) if (link[1].startsWith("^")) return null;
  rest = rest.replace(PLAIN_LINK, " ");
  if (rest.includes("[") || rest.includes("]") || BARE_ADDRESS.test(rest)) return null;
  return calls;
}
