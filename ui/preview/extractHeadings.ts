import { findFrontMatter } from "../text/frontMatter";
import { countLineBreaks } from "./lineBreaks";
import { createHeadingSlugger } from "./slug";

/** One ATX heading found in the Markdown source. */
export interface HeadingEntry {
  /** Number of "#" that open the heading, 1..6. */
  level: number;
  /** The heading's text as written: trimmed, without the hashes, inline syntax kept. */
  text: string;
  /** 1-based source line. */
  line: number;
  /** Heading id of `text`, unique within the document. */
  slug: string;
}

const FENCE = /^\s*(```|~~~)/;
const ATX_HEADING = /^(#{1,6})\s+(.*?)\s*#*\s*$/;

/** A heading as found in one stretch of the source, before ids are given. */
export interface FoundHeading {
  level: number;
  text: string;
  /** 0-based line within the stretch. */
  line: number;
}

/** Which fence a stretch of source starts or ends inside: its opening marker, or null. */
export type FenceState = "```" | "~~~" | null;

/**
 * The ATX headings of `text` in source order, skipping lines inside fenced code blocks and the
 * front matter, which the preview hides (a comment in it is no heading). Only headings that
 * start in the first column count; setext headings and headings nested in quotes or lists are
 * left out, as the outline lists what a reader can find by scanning the source.
 */
export function extractHeadings(text: string): HeadingEntry[] {
  return withSlugs(scanHeadings(text, null, outlineStart(text)).found);
}

/**
 * Where the outline starts reading a whole text: at the line after its front matter, or at its
 * start. The outline's lines end at "\n", so a front matter that ends at another line ending
 * takes the rest of that line with it.
 */
export function outlineStart(text: string): number {
  const end = findFrontMatter(text)?.end ?? 0;
  if (end === 0 || text[end - 1] === "\n") return end;
  const next = text.indexOf("\n", end);
  return next < 0 ? text.length : next + 1;
}

/** Gives `found` (lines counted from 0, the first line of the text) their ids, unique in the order given. */
export function withSlugs(found: readonly FoundHeading[]): HeadingEntry[] {
  const slugger = createHeadingSlugger();
  return found.map((heading) => ({
    level: heading.level,
    text: heading.text,
    line: 1 + heading.line,
    slug: slugger.slug(heading.text),
  }));
}

/**
 * The headings of one stretch of source that starts inside `fence` (null: outside any), and the
 * fence it ends inside, read from offset `from` (a line's start) on. A stretch must start at the
 * beginning of a line; lines are counted from it.
 */
export function scanHeadings(text: string, fence: FenceState, from = 0): { found: FoundHeading[]; fence: FenceState } {
  const found: FoundHeading[] = [];
  let open = fence;

  // Only lines that open with "#", "```" or "~~~" (after white space) can matter; the search
  // finds them without cutting a long text into lines.
  let line = 0;
  let counted = 0;
  for (const match of text.matchAll(CANDIDATE_LINE)) {
    const start = match.index;
    // The search's line starts also follow "\r" and the Unicode separators; lines end at "\n".
    if (start < from || (start > 0 && text[start - 1] !== "\n")) continue;
    line += countLineBreaks(text, counted, start);
    counted = start;
    const end = text.indexOf("\n", start);
    const source = text.slice(start, end < 0 ? text.length : end);

    const fenceMatch = FENCE.exec(source);
    if (fenceMatch) {
      // A tilde line cannot close a backtick fence (and the other way round).
      const marker = fenceMatch[1] as "```" | "~~~";
      if (open === null) open = marker;
      else if (open === marker) open = null;
      continue;
    }
    if (open !== null) continue;

    const heading = ATX_HEADING.exec(source);
    if (!heading) continue;
    const headingText = heading[2].trim();
    if (headingText === "") continue;
    found.push({ level: heading[1].length, text: headingText, line });
  }

  return { found, fence: open };
}

// The start of every line whose first characters other than white space are "#", "```" or "~~~".
const CANDIDATE_LINE = /^[^\S\n]*(?:#|```|~~~)/gm;
