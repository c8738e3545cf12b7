import { commonEnds } from "../../editor/commonEnds";
import { findFrontMatter, frontMatterReach } from "../../text/frontMatter";

/** One stretch of a document that renders the same on its own as inside the whole text. */
export interface SourceBlock {
  /** The block's source, with the blank lines that follow it. */
  text: string;
  /** Where the block starts in the document, in UTF-16 units. */
  start: number;
  /** 1-based line of the document on which the block starts. */
  line: number;
}

// A fence of code or display math; `char` is "`", "~" or "$".
interface Fence {
  char: string;
  length: number;
}

/**
 * Blocks are cut no shorter than this: rendering a block has a cost of its own, and a change
 * re-renders its whole block, which the preview waits for each time typing pauses. A few
 * paragraphs render in a few milliseconds; a block of several thousand characters took as long
 * as the rest of the way from the key to the screen.
 */
export const MIN_BLOCK_CHARS = 800;

const BLANK = /^[ \t]*\r?$/;
const CODE_FENCE = /^ {0,3}(`{3,}|~{3,})(.*)\r?$/;
const MATH_FENCE = /^ {0,3}(\${2,})([^$]*)$/;
const LIST_ITEM = /^ {0,3}(?:[-+*]|\d{1,9}[.)])(?:[ \t]|\r?$)/;
// A line that may open front matter: a block rendered alone must not start with one.
const FRONT_MATTER_FENCE = /^(?:-{3}|\+{3})[ \t]*\r?$/;

// Raw HTML kinds that run past blank lines until their end marker, with that marker.
const RAW_HTML_RUNS: ReadonlyArray<[RegExp, RegExp]> = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
  [/^ {0,3}<![A-Za-z]/, />/],
];

const HTML_LINE = /^ {0,3}<\/?[A-Za-z]/;
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9-]*)/g;
const CODE_SPAN = /(`+)[^`]*?\1/g;
const VOID_ELEMENTS = new Set(
  "area base br col embed hr img input link meta param source track wbr keygen".split(" "),
);
// Inside a paragraph, only these elements outlive it when left open: the HTML parser closes
// every other element together with the paragraph.
const LEAKING_INLINE = new Set(
  (
    "a b big code em font i nobr s small strike strong tt u address article aside blockquote " +
    "center details dialog dir div dl fieldset figcaption figure footer form h1 h2 h3 h4 h5 h6 " +
    "header hgroup li main menu nav ol p pre section summary table ul"
  ).split(" "),
);

/**
 * Cuts `text` into blocks that each render exactly as they do within the whole document, so a
 * change re-renders only the block it falls in. Blocks are at least `minChars` long where the
 * text allows. A cut is made only before a line that starts in the first column after a blank
 * line, and never inside a fence, display math, front matter or raw HTML still open, nor where
 * one inside a list item, a footnote's note or a block quote may still be open or has just been
 * closed by that line, nor between the items of a list.
 */
export function splitBlocks(text: string, minChars = MIN_BLOCK_CHARS): SourceBlock[] {
  return cutFrom(text, 0, 1, minChars, null).blocks;
}

/** A text and its blocks as {@link splitBlocks} or {@link resplitBlocks} cut it. */
export interface SplitText {
  text: string;
  blocks: SourceBlock[];
}

/**
 * The blocks of `text`, exactly as {@link splitBlocks} cuts them, found by cutting again only
 * around what changed since `previous`: every cut is made where the text is in the same state
 * (nothing open, after a blank line), so the cutting can start at the last cut before the change
 * and stop at the first cut after it that the previous text had too. Blocks outside that stretch
 * are those of `previous`, with their lines moved.
 */
export function resplitBlocks(previous: SplitText, text: string, minChars = MIN_BLOCK_CHARS): SourceBlock[] {
  const old = previous.text;
  if (text === old) return previous.blocks;
  if (previous.blocks.length === 0) return splitBlocks(text, minChars);

  const { prefix, suffix } = commonEnds(old, text);
  const blocks = previous.blocks;
  // The last block whose first line lies wholly before the change, line break included: the
  // cut before it stays, as does every cut before that. The first block is cut again from the
  // start of the text, front matter and all.
  let first = 0;
  for (let low = 1, high = blocks.length - 1; low <= high; ) {
    const middle = (low + high) >> 1;
    if (lineEnd(old, blocks[middle].start) < prefix) {
      first = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // Whether the text opens with front matter, and where it ends, is settled only as far down as
  // the rule reads: a change there may hide or show everything from the top.
  if (prefix <= frontMatterReach(old)) first = 0;

  const shift = text.length - old.length;
  const changedUntil = text.length - suffix;
  const oldStarts = new Map<number, number>();
  for (let index = first + 1; index < blocks.length; index++) oldStarts.set(blocks[index].start, index);

  const cut = cutFrom(text, blocks[first].start, blocks[first].line, minChars, (at) =>
    at >= changedUntil && oldStarts.has(at - shift),
  );
  const result = blocks.slice(0, first);
  // New blocks get a copy of their text: sharing the whole text would keep every version of it
  // alive for as long as one of its blocks stays unchanged.
  for (const block of cut.blocks) {
    result.push({ ...block, text: ownCopy(block.text) });
  }
  if (cut.stoppedAt === null) return result;

  const resume = oldStarts.get(cut.stoppedAt - shift)!;
  const lineShift = cut.stoppedLine - blocks[resume].line;
  for (let index = resume; index < blocks.length; index++) {
    const block = blocks[index];
    result.push(lineShift === 0 && shift === 0 ? block : { ...block, start: block.start + shift, line: block.line + lineShift });
  }
  return result;
}

interface Cut {
  blocks: SourceBlock[];
  /** Where cutting stopped because `stop` said so: the start of the block it did not cut. */
  stoppedAt: number | null;
  stoppedLine: number;
}

// Cuts `text` from `from`, where a block starts on line `firstLine` with nothing open, to its
// end, or until `stop` accepts the start of a new block.
function cutFrom(
  text: string,
  from: number,
  firstLine: number,
  minChars: number,
  stop: ((at: number) => boolean) | null,
): Cut {
  const blocks: SourceBlock[] = [];
  let blockStart = from;
  let blockLine = firstLine;

  // What may be open where the line being read starts. A line that opens a fence or raw HTML
  // inside a list item, or at the top of the document, depending on where the list ends, is read
  // both ways: a cut is made only where every reading has nothing open.
  let readings: Reading[] = [CLOSED];
  let hasListItem = false;
  // Whether a list item may still be open: one began since the last line that ended every list.
  let inList = false;
  let previousBlank = true;

  let lineNumber = firstLine - 1;
  let at = from;

  // Front matter belongs to the first block, whatever it holds. Its lines end where the
  // parser's do, as the lines below are read.
  const frontMatterEnd = from === 0 ? (findFrontMatter(text)?.end ?? 0) : 0;
  while (at < frontMatterEnd) {
    at = lineEnd(text, at) + 1;
    lineNumber++;
  }

  while (at <= text.length) {
    const end = lineEnd(text, at);
    const line = text.slice(at, end);
    lineNumber++;
    const blank = BLANK.test(line);
    const column0 = !blank && line[0] !== " " && line[0] !== "\t";
    const listItem = !blank && LIST_ITEM.test(line);
    // A line of the document's own in every reading, rather than the content of a fence.
    const own = readings.every((reading) => !reading.fence && !reading.rawRunEnd);

    if (own && previousBlank && column0) {
      // Nothing that began before the blank line goes on past a line in the first column.
      if (!listItem) inList = false;
      const mayCut =
        longEnough(at - blockStart, line, minChars) &&
        readings.every(isClosed) &&
        !FRONT_MATTER_FENCE.test(line) &&
        !(hasListItem && listItem);
      if (mayCut) {
        blocks.push({ text: text.slice(blockStart, at), start: blockStart, line: blockLine });
        if (stop?.(at)) return { blocks, stoppedAt: at, stoppedLine: lineNumber };
        blockStart = at;
        blockLine = lineNumber;
        readings = [CLOSED];
        hasListItem = false;
      }
    }
    if (listItem && !readings.every((reading) => reading.fence || reading.rawRunEnd)) hasListItem = inList = true;

    if (readings.length === 1) {
      readings = readLine(readings[0], line, { blank, column0, inList, previousBlank });
    } else {
      const next: Reading[] = [];
      for (const reading of readings) {
        for (const after of readLine(reading, line, { blank, column0, inList, previousBlank })) {
          if (!next.some((known) => sameReading(known, after))) next.push(after);
        }
      }
      readings = next;
    }
    previousBlank = blank && readings.every((reading) => !reading.fence && !reading.rawRunEnd);
    at = end + 1;
  }

  blocks.push({ text: text.slice(blockStart), start: blockStart, line: blockLine });
  return { blocks, stoppedAt: null, stoppedLine: 0 };
}

// One reading of the text so far: what is open where the next line starts.
interface Reading {
  /** A fence of the document (not of a list item or block quote) still open. */
  fence: Fence | null;
  /** The end marker of raw HTML of the document that runs past blank lines, still open. */
  rawRunEnd: RegExp | null;
  /**
   * A fence or raw HTML inside a container may be open: in a block quote of the document, which
   * ends at the next blank line, or in a list item or a footnote's note ("list"), which ends at
   * the latest at a line in the first column that is no block quote's. The parser renders such a
   * container's open fence with the blank lines at its end only where nothing follows, so no cut
   * is made while it may be open, nor right after.
   */
  contained: "quote" | "list" | null;
  /** The fence of a list item known to be open, and the column its item's content starts at. */
  itemFence: { fence: Fence; column: number } | null;
  /** The column at which the content of a list item known to be open starts. */
  item: number | null;
  /** The line before is in an HTML block: every tag of the line counts. */
  htmlBlock: boolean;
  /** Elements left open that the HTML parser would carry on into the next block. */
  openTags: ReadonlyMap<string, number>;
}

const CLOSED: Reading = { fence: null, rawRunEnd: null, contained: null, itemFence: null, item: null, htmlBlock: false, openTags: new Map() };
const QUOTE_LINE = /^ {0,3}>/;
// What every fence, display math and raw HTML opening holds.
const MAY_OPEN = /[`~$<]/;
// A fence, display math or raw HTML opened after list markers, block quote markers, the label of
// a footnote's note or indentation.
const CONTAINED_OPENING = /^[ \t]*(?:(?:>|(?:[-+*]|\d{1,9}[.)])(?=[ \t])|\[\^(?:\\.|[^\\\]\s])+\]:)[ \t]*)*(?:`{3,}|~{3,}|\${2}|<(?:script|pre|style|textarea|!--|\?|!\[CDATA\[|![A-Za-z]))/i;
// A list item's first line with content on it, the marker followed by one to four spaces.
const ITEM_START = /^ {0,3}([-+*]|(\d{1,9})[.)])( {1,4})(?=[^ \t\r])/;
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*\r?$/;
const LIST_MARKER = /^[ \t]*(?:[-+*]|\d{1,9}[.)])(?:[ \t]|\r?$)/;

function isClosed(reading: Reading): boolean {
  return !reading.fence && !reading.rawRunEnd && !reading.contained && !anyOpen(reading.openTags);
}

function sameReading(a: Reading, b: Reading): boolean {
  if (a.fence?.char !== b.fence?.char || a.fence?.length !== b.fence?.length) return false;
  if (a.rawRunEnd !== b.rawRunEnd || a.contained !== b.contained || a.htmlBlock !== b.htmlBlock || a.item !== b.item) return false;
  if (a.itemFence?.column !== b.itemFence?.column || a.itemFence?.fence.char !== b.itemFence?.fence.char) return false;
  if (a.itemFence?.fence.length !== b.itemFence?.fence.length || a.openTags.size !== b.openTags.size) return false;
  for (const [name, count] of a.openTags) if (b.openTags.get(name) !== count) return false;
  return true;
}

interface LineContext {
  blank: boolean;
  column0: boolean;
  /** A list item may be open, so that an indented line may be part of it. */
  inList: boolean;
  /** The line before is blank, in every reading. */
  previousBlank: boolean;
}

// The readings of the text after `line`, read from `reading`.
function readLine(reading: Reading, line: string, context: LineContext): Reading[] {
  if (reading.fence) return closesFence(line, reading.fence) ? [{ ...reading, fence: null }] : [reading];
  if (reading.rawRunEnd) {
    return [{ ...reading, rawRunEnd: reading.rawRunEnd.test(line) ? null : reading.rawRunEnd, openTags: withTags(line, reading.openTags, true) }];
  }
  if (context.blank) {
    if (!reading.htmlBlock && reading.contained !== "quote") return [reading];
    return [{ ...reading, htmlBlock: false, contained: reading.contained === "quote" ? null : reading.contained }];
  }

  // Inside the list item known to be open, its fence's lines are read against its content.
  const indent = reading.item === null ? 0 : indentOf(line);
  const inItem = reading.item !== null && indent >= reading.item;
  if (reading.itemFence) {
    if (inItem) {
      const content = afterColumns(line, reading.itemFence.column);
      return content !== null && closesFence(content, reading.itemFence.fence) ? [{ ...reading, contained: null, itemFence: null }] : [reading];
    }
    // The item ends (a fence takes no lazy lines), and its fence with it.
    reading = { ...reading, contained: null, itemFence: null, item: null };
  } else if (reading.item !== null && !inItem) {
    reading = { ...reading, item: null };
  }

  const contained = context.column0 && line[0] !== ">" ? null : reading.contained;
  // The line's text within the list item known to be open, and a list item it starts.
  let item = reading.item;
  let content = item === null ? line : afterColumns(line, item);
  if (content !== null && LIST_MARKER.test(content)) {
    const start = ITEM_START.exec(content);
    // Certainly a list item: after a blank line, or one that may interrupt a paragraph.
    const certain =
      start !== null &&
      !THEMATIC_BREAK.test(content) &&
      !reading.htmlBlock &&
      (context.previousBlank || start[2] === undefined || Number(start[2]) === 1);
    item = certain ? (item ?? 0) + start[0].length : null;
    content = certain ? content.slice(start[0].length) : null;
  }
  const itemFence = item !== null && content !== null ? opensFence(content) : null;
  if (itemFence) return [{ ...reading, contained: "list", itemFence: { fence: itemFence, column: item! }, item }];

  const fence = opensFence(line);
  if (fence) {
    const ofDocument = { ...reading, contained, fence, item: null };
    return context.inList && !context.column0 ? [ofDocument, { ...reading, contained: "list", item }] : [ofDocument];
  }
  const htmlBlock = reading.htmlBlock || HTML_LINE.test(line);
  const openTags = withTags(line, reading.openTags, htmlBlock);
  const run = line.includes("<") ? RAW_HTML_RUNS.find(([open]) => open.test(line)) : undefined;
  if (run && !run[1].test(line.slice(line.indexOf("<") + 2))) {
    const ofDocument = { ...reading, contained, rawRunEnd: run[1], htmlBlock, openTags, item: null };
    return context.inList && !context.column0 ? [ofDocument, { ...reading, contained: "list", htmlBlock, openTags, item }] : [ofDocument];
  }
  const opening = MAY_OPEN.test(line) && CONTAINED_OPENING.test(line);
  if (!opening && contained === reading.contained && htmlBlock === reading.htmlBlock && openTags === reading.openTags && item === reading.item) {
    return [reading];
  }
  return [{ ...reading, contained: opening ? containerOf(line, contained, context.inList) : contained, htmlBlock, openTags, item }];
}

// What holds a fence or raw HTML that `line` opens after container markers or indentation.
function containerOf(line: string, contained: Reading["contained"], inList: boolean): Reading["contained"] {
  return contained !== "list" && !inList && QUOTE_LINE.test(line) ? "quote" : "list";
}

// The column at which the line's text starts, a tab reaching the next multiple of four.
function indentOf(line: string): number {
  let column = 0;
  for (const char of line) {
    if (char === " ") column++;
    else if (char === "\t") column += 4 - (column % 4);
    else break;
  }
  return column;
}

// The line without its first `columns` columns, which must all be white space ending on that
// column; null when they are not.
function afterColumns(line: string, columns: number): string | null {
  let column = 0;
  let index = 0;
  for (; column < columns; index++) {
    if (line[index] === " ") column++;
    else if (line[index] === "\t") column += 4 - (column % 4);
    else return null;
  }
  return column === columns ? line.slice(index) : null;
}

// A string with the same text that holds its own characters rather than part of a longer text's.
function ownCopy(text: string): string {
  return ` ${text}`.slice(1);
}

// Whether a block of `length` characters may end before `line`. Past the shortest length, a cut
// is made only before lines that a hash of their text picks, so the cuts depend on the text
// around them and not on the length since the previous cut: an edit moves the cuts of its own
// block and perhaps the next, never every cut after it. Very long blocks are cut anyway.
function longEnough(length: number, line: string, minChars: number): boolean {
  if (length < Math.max(1, minChars)) return false;
  if (minChars === 0 || length >= minChars * 8) return true;
  let hash = 0;
  for (let i = 0; i < line.length; i++) hash = (hash * 31 + line.charCodeAt(i)) | 0;
  return (hash & 3) === 0;
}

// Where the line that starts at `from` ends: at its line feed or, as the parser has it, at a
// carriage return alone (one right before a line feed stays with the line).
function lineEnd(text: string, from: number): number {
  const feed = text.indexOf("\n", from);
  const end = feed < 0 ? text.length : feed;
  const carriageReturn = text.slice(from, end).indexOf("\r");
  return carriageReturn >= 0 && carriageReturn < end - from - 1 ? from + carriageReturn : end;
}

function opensFence(line: string): Fence | null {
  if (!MAY_OPEN.test(line)) return null;
  const code = CODE_FENCE.exec(line);
  if (code) {
    // A backtick fence's info string may not hold a backtick (the line is then inline code).
    if (code[1][0] === "`" && code[2].includes("`")) return null;
    return { char: code[1][0], length: code[1].length };
  }
  const math = MATH_FENCE.exec(line);
  return math ? { char: "$", length: math[1].length } : null;
}

function closesFence(line: string, fence: Fence): boolean {
  const match = /^ {0,3}(`+|~+|\$+)[ \t]*\r?$/.exec(line);
  return match !== null && match[1][0] === fence.char && match[1].length >= fence.length;
}

// `open` with the tags of `line` counted: every tag in an HTML block, else only those that
// outlive a paragraph.
function withTags(line: string, open: ReadonlyMap<string, number>, allTags: boolean): ReadonlyMap<string, number> {
  if (!line.includes("<")) return open;
  const source = line.includes("`") ? line.replace(CODE_SPAN, "") : line;
  let counted: Map<string, number> | null = null;
  for (const [, closing, rawName] of source.matchAll(TAG)) {
    const name = rawName.toLowerCase();
    if (VOID_ELEMENTS.has(name) || (!allTags && !LEAKING_INLINE.has(name))) continue;
    counted ??= new Map(open);
    const count = counted.get(name) ?? 0;
    if (closing) {
      if (count > 0) counted.set(name, count - 1);
    } else {
      counted.set(name, count + 1);
    }
  }
  return counted ?? open;
}

function anyOpen(open: ReadonlyMap<string, number>): boolean {
  for (const count of open.values()) if (count > 0) return true;
  return false;
}
