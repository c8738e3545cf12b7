import { resplitBlocks, type SplitText } from "../blocks/splitBlocks";
import { outlineStart, scanHeadings, withSlugs, type FenceState, type FoundHeading, type HeadingEntry } from "../extractHeadings";

/**
 * Stretches of source are cut this long at least: the outline only needs them to find again what
 * an edit did not touch, and fewer stretches make each new text quicker to put together.
 */
const STRETCH_CHARS = 8_000;

interface Scanned {
  found: FoundHeading[];
  fence: FenceState;
}

/**
 * The headings of one document as it changes, found again only in the stretch of source an edit
 * touched: a document of megabytes is not searched through on every keystroke. Gives the same
 * list as {@link extractHeadings} of the whole text, and keeps the entries that did not change
 * the same objects, so a list drawn from them redraws only what changed.
 */
export class HeadingIndex {
  private split: SplitText = { text: "", blocks: [] };
  // What each stretch holds, by its text and the fence it starts inside.
  private scanned = new Map<string, Map<FenceState, Scanned>>();
  // What the first stretch holds: read from after the front matter, which only the text's start can have.
  private first: { text: string; scanned: Scanned } | null = null;
  private entries: HeadingEntry[] = [];
  private text: string | null = null;

  /** The headings of `text`, the document's newest text. */
  headings(text: string): HeadingEntry[] {
    if (text === this.text) return this.entries;
    this.text = text;
    const blocks = resplitBlocks(this.split, text, STRETCH_CHARS);
    this.split = { text, blocks };

    const scanned = new Map<string, Map<FenceState, Scanned>>();
    const found: FoundHeading[] = [];
    let fence: FenceState = null;
    for (const block of blocks) {
      let result: Scanned;
      if (block.start === 0) {
        if (this.first?.text !== block.text) {
          this.first = { text: block.text, scanned: scanHeadings(block.text, null, outlineStart(block.text)) };
        }
        result = this.first.scanned;
      } else {
        const known = scanned.get(block.text) ?? this.scanned.get(block.text) ?? new Map<FenceState, Scanned>();
        result = known.get(fence) ?? scanHeadings(block.text, fence);
        known.set(fence, result);
        scanned.set(block.text, known);
      }
      for (const heading of result.found) found.push({ ...heading, line: heading.line + block.line - 1 });
      fence = result.fence;
    }
    this.scanned = scanned;

    const previous = new Map(this.entries.map((entry) => [entry.line, entry]));
    this.entries = withSlugs(found).map((entry) => {
      const old = previous.get(entry.line);
      return old && old.level === entry.level && old.text === entry.text && old.slug === entry.slug ? old : entry;
    });
    return this.entries;
  }
}
