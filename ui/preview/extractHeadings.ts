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

/**
 * The ATX headings of `text` in source order, skipping lines inside fenced code blocks. Only
 * headings that start in the first column count; setext headings and headings nested in quotes
 * or lists are left out, as the outline lists what a reader can find by scanning the source.
 */
export function extractHeadings(text: string): HeadingEntry[] {
  const slugger = createHeadingSlugger();
  const headings: HeadingEntry[] = [];
  let fence: string | null = null;

  text.split("\n").forEach((source, index) => {
    const fenceMatch = FENCE.exec(source);
    if (fenceMatch) {
      // A tilde line cannot close a backtick fence (and the other way round).
      if (fence === null) fence = fenceMatch[1];
      else if (fence === fenceMatch[1]) fence = null;
      return;
    }
    if (fence !== null) return;

    const heading = ATX_HEADING.exec(source);
    if (!heading) return;
    const headingText = heading[2].trim();
    if (headingText === "") return;
    headings.push({
      level: heading[1].length,
      text: headingText,
      line: index + 1,
      slug: slugger.slug(headingText),
    });
  });

  return headings;
}
