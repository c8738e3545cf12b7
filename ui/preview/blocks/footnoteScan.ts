import { normalizeUri } from "micromark-util-sanitize-uri";
import type { FootnoteCall } from "./protocol";

// A footnote call `[^label]` is a call only when the document defines the label somewhere, and
// its number depends on every call before it. The page therefore needs to know which footnotes
// each block defines and may call and, for a long page whose blocks render only when asked for,
// which calls a block makes without rendering it. This reads them from a block's source; where
// the source alone might not tell what the rendering chain makes of it, it answers null and the
// block is parsed or rendered instead.

// What a footnote label may hold: no brackets unless escaped, no white space.
const LABEL = String.raw`(?:\\[\\[\]]|\\(?![\\[\]])|[^\\[\]\s])+`;
const CALL = new RegExp(String.raw`\[\^(${LABEL})\]`, "g");
// A note's definition at the start of a line, outside any container.
const NOTE_START = new RegExp(String.raw`^\[\^(${LABEL})\]:`);
const ANY_NOTE_START = new RegExp(String.raw`\[\^(${LABEL})\]:`, "g");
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

// Lines that open something a definition's line would be part of rather than start: fences,
// display math, raw HTML, and tables, whose end is not certain here.
const BLOCK_OPENER = /^ {0,3}(?:`{3}|~{3}|\$\$|<)|\|/m;
const FRONT_MATTER = /^\uFEFF?(?:---|\+\+\+)/;

/**
 * The identifiers of the footnotes `text` defines, when its source tells them for certain: each
 * definition starts a line, outside anything that could take it in. Null otherwise (the text is
 * then parsed).
 */
export function scanDefinedFootnotes(text: string): string[] | null {
  if (!text.includes("[^") || !text.includes("]:")) return [];
  if (BLOCK_OPENER.test(text) || FRONT_MATTER.test(text)) return null;
  const identifiers = new Set<string>();
  for (const match of text.matchAll(ANY_NOTE_START)) {
    if (match.index !== 0 && text[match.index - 1] !== "\n") return null;
    if (match[1].length > LABEL_MAX) return null;
    identifiers.add(footnoteIdentifier(match[1]));
  }
  return [...identifiers];
}

// Anything that might make a bracketed label something other than a call, or hide it: code,
// HTML and autolinks, escapes, math, definitions, a fence of tildes.
const UNCERTAIN = /[`<\\$]|~~~|\]:/;
// An inline link or image to a plain address: it holds no call.
const PLAIN_LINK = /!?\[([^[\]]*)\]\([\w:/.~%#?=&+-]*\)/g;
// Text that may start an address the parser links by itself, which could run over a label.
const BARE_ADDRESS = /:\/\/|www\./i;
// Indentation that may make what follows it code.
const INDENT = /\t| {4}/;
// Indentation that makes a line part of the note above it.
const NOTE_INDENT = /^(?: {4}|\t)/;
// What may start a block other than a paragraph: a heading, quote, list item, fence, display
// math, raw HTML, rule, setext underline or table row.
const OPENER = /^ {0,3}(?:#{1,6}(?:[ \t]|$)|>|[*+-](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$)|`{3}|~{3}|\$\$|<|(?:[-*_][ \t]*){3,}$|=+[ \t]*$)|\|/;
const BLANK = /^[ \t]*\r?$/;

/**
 * The footnote calls the rendering chain finds in `text` outside its notes, in order, given that
 * the document defines the footnotes for which `defined` answers true; null when the source
 * alone does not tell (code, HTML, escapes, brackets other than calls and plain links, notes
 * whose end is not plain, indentation, tables, ...).
 */
export function scanFootnoteCalls(text: string, defined: (identifier: string) => boolean): FootnoteCall[] | null {
  if (!text.includes("[^")) return [];
  let any = false;
  for (const match of text.matchAll(CALL)) if (defined(footnoteIdentifier(match[1]))) any = true;
  if (!any) return [];
  if (FRONT_MATTER.test(text)) return null;
  const flow = withoutNotes(text);
  if (flow === null || UNCERTAIN.test(flow)) return null;

  const calls: FootnoteCall[] = [];
  // What is left once the calls are taken out must hold no other brackets than plain links,
  // whose text is no label, and nothing that could turn into a link by itself.
  let rest = "";
  let last = 0;
  for (const match of flow.matchAll(CALL)) {
    const identifier = footnoteIdentifier(match[1]);
    if (!defined(identifier)) continue;
    const start = match.index;
    const end = start + match[0].length;
    if (match[1].length > LABEL_MAX || flow[start - 1] === "!") return null;
    const lineStart = flow.lastIndexOf("\n", start) + 1;
    const lineEnd = flow.indexOf("\n", end);
    // Code, or a table row, whose cells beyond the header's are dropped.
    if (INDENT.test(flow.slice(lineStart, start)) || flow.slice(lineStart, lineEnd < 0 ? flow.length : lineEnd).includes("|")) return null;
    calls.push([identifier, footnoteIdPart(identifier)]);
    rest += `${flow.slice(last, start)} `;
    last = end;
  }
  rest += flow.slice(last);
  for (const link of rest.matchAll(PLAIN_LINK)) if (link[1].startsWith("^")) return null;
  rest = rest.replace(PLAIN_LINK, " ");
  if (rest.includes("[") || rest.includes("]") || BARE_ADDRESS.test(rest)) return null;
  return calls;
}

// `text` with the lines of its notes blank, when where each note ends is plain: a note starts a
// line after a blank one and goes on over the lines of its first paragraph and over indented
// lines after blank ones. Null when a line might end a note's paragraph or be part of it.
function withoutNotes(text: string): string | null {
  if (!text.includes("]:")) return text;
  const lines = text.split("\n");
  let inNote = false;
  // Whether the note's last line belongs to a paragraph, which lines that are not indented may go on.
  let paragraph = false;
  let previousBlank = true;
  for (let index = 0; index < lines.length; index++) {
    const line = lines[index];
    const blank = BLANK.test(line);
    const start = NOTE_START.exec(line);
    if (start) {
      if (!previousBlank && !inNote) return null;
      const content = line.slice(start[0].length).replace(/^[ \t]+/, "");
      if (OPENER.test(content)) return null;
      inNote = true;
      paragraph = !BLANK.test(content);
    } else if (inNote && blank) {
      paragraph = false;
    } else if (inNote && NOTE_INDENT.test(line)) {
      // Goes on with the paragraph, or starts a block of the note that may be anything.
      if (previousBlank) paragraph = false;
    } else if (inNote) {
      if (previousBlank) inNote = false;
      else if (!paragraph || OPENER.test(line)) return null;
    }
    if (inNote) lines[index] = "";
    previousBlank = blank;
  }
  return lines.join("\n");
}
