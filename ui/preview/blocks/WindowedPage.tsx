import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { Components } from "react-markdown";
import { linesOf } from "../lineBreaks";
import { correctScroll, registerRevealer, scrollToElement, settleJump } from "../previewScroll";
import { copiedContent, SPACE_BLOCKS_ATTRIBUTE, spaceBlocks } from "./copyAcross";
import { blockKeys, BlockView, callsKey, placesOf, type Place } from "./PageBlocks";
import { packedHasId } from "./treeCodec";
import type { PageBlock } from "./renderClient";
import styles from "./WindowedPage.module.css";

/** Pages of up to this many blocks are drawn whole; longer ones only around what is in view. */
export const WHOLE_PAGE_BLOCKS = 24;

/** How far beyond the visible part blocks are drawn, in heights of the visible part. */
const OVERSCAN_SCREENS = 1;

/** Inputs of {@link WindowedPage}. */
export interface WindowedPageProps {
  blocks: PageBlock[];
  components: Components;
  /** The preview's scroll container. */
  scroller: RefObject<HTMLElement | null>;
  /** The text the blocks come from: a copy takes the source of blocks not rendered yet. */
  text?: string | null;
  /**
   * Asks for the renderings of the blocks from index `from` up to `to`, for a page whose blocks
   * are rendered only when asked for (the others come without a rendering).
   */
  onWant?: (from: number, to: number) => void;
}

interface Range {
  from: number;
  to: number;
}

// A block drawn on the screen, and where its top was, so that drawing the blocks above it does
// not move what the reader looks at.
interface Anchor {
  key: string;
  top: number;
}

// Stands for the end of the page: a reader who went to the end stays there while the blocks
// drawn there take their real heights, which may differ from the guessed ones.
const PAGE_END: Anchor = { key: "", top: 0 };

function atPageEnd(view: HTMLElement | null): boolean {
  return view !== null && view.scrollTop > 0 && view.scrollTop + view.clientHeight >= view.scrollHeight - 1;
}

/**
 * The blocks of a page, each in its own wrapper (margins collapse through it, so the page looks
 * the same). A long page draws only the blocks in and around the visible part, with spaces of
 * their measured or guessed height in place of the others: the page's elements, and the memory
 * and time they cost, stay those of a few screens whatever the document's length. Memoised:
 * typing in the editor draws nothing here until a new rendering comes.
 */
export const WindowedPage = memo(function WindowedPage({ blocks, components, scroller, text = null, onWant }: WindowedPageProps) {
  const places = useMemo(() => placesOf(blocks), [blocks]);
  const keys = useMemo(() => blockKeys(blocks), [blocks]);
  const indexOfKey = useMemo(() => new Map(keys.map((key, index) => [key, index])), [keys]);
  const windowed = blocks.length > WHOLE_PAGE_BLOCKS;

  // Measured distances from one block's top to the next, by block key.
  const measured = useRef(new Map<string, number>());
  const [measures, setMeasures] = useState(0);
  const offsets = useMemo(() => {
    void measures;
    const tops = new Float64Array(blocks.length + 1);
    blocks.forEach((block, index) => {
      tops[index + 1] = tops[index] + (block.block?.silent ? 0 : (measured.current.get(keys[index]) ?? guessHeight(block)));
    });
    return tops;
  }, [blocks, keys, measures]);

  const [range, setRange] = useState<Range>({ from: 0, to: 1 });
  // The blocks that hold the ends of the person's selection stay drawn wherever the view goes,
  // so a selection dragged or extended far beyond the drawn part keeps both of its ends.
  const [pinned, setPinned] = useState<readonly string[]>([]);
  const anchor = useRef<Anchor | null>(null);
  // Where the view was when it last scrolled, if that was the end of the page.
  const atEnd = useRef<number | null>(null);
  const list = useRef<HTMLDivElement | null>(null);
  // The id a jump went to while its block was not rendered yet: the jump ends once it is.
  const jumpTarget = useRef<string | null>(null);

  const shown = windowed ? clampRange(range, blocks.length) : { from: 0, to: blocks.length };

  // The blocks that cover the visible part and `screens` of its height either side.
  const rangeInView = useCallback(
    (screens: number): Range | null => {
      const view = scroller.current;
      const start = list.current;
      if (!view || !start) return null;
      const top = view.getBoundingClientRect().top - start.getBoundingClientRect().top;
      const margin = view.clientHeight * screens;
      return {
        from: firstAfter(offsets, top - margin) - 1,
        to: firstAfter(offsets, top + view.clientHeight + margin),
      };
    },
    [scroller, offsets],
  );

  const follow = useCallback(() => {
    const next = rangeInView(OVERSCAN_SCREENS);
    const needed = rangeInView(OVERSCAN_SCREENS / 2);
    if (!next || !needed) return;
    const clamped = clampRange(next, blocks.length);
    const visible = clampRange(needed, blocks.length);
    setRange((current) => {
      if (current.from === clamped.from && current.to === clamped.to) return current;
      // The drawn blocks still cover the visible part and half a screen around it: drawing
      // others now would only move the view by the few pixels the margins around a space
      // differ by, and draw again, in turn.
      const drawn = clampRange(current, blocks.length);
      const covers = drawn.from <= visible.from && drawn.to >= visible.to;
      const wasteful = drawn.to - drawn.from > 2 * (clamped.to - clamped.from) + 2;
      if (covers && !wasteful) return current;
      anchor.current = heldPlace(list.current, scroller.current);
      return clamped;
    });
  }, [rangeInView, blocks.length, scroller]);

  useEffect(() => {
    const view = scroller.current;
    if (!windowed || !view) return;
    let frame = 0;
    const onScroll = () => {
      atEnd.current = atPageEnd(view) ? view.scrollTop : null;
      if (frame === 0) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          follow();
        });
      }
    };
    view.addEventListener("scroll", onScroll, { passive: true });
    const resize = new ResizeObserver(onScroll);
    resize.observe(view);
    follow();
    return () => {
      view.removeEventListener("scroll", onScroll);
      resize.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [windowed, scroller, follow]);

  useEffect(() => {
    if (!windowed) return;
    const doc = list.current?.ownerDocument ?? document;
    const onSelection = () => {
      const selection = doc.getSelection();
      const start = list.current;
      const ends =
        selection && selection.rangeCount > 0 && start
          ? [selection.anchorNode, selection.focusNode]
              .map((node) => blockKeyOf(start, node))
              .filter((key): key is string => key !== null)
          : [];
      setPinned((current) => (sameKeys(current, ends) ? current : ends));
    };
    const onCopy = (event: ClipboardEvent) => {
      const selection = doc.getSelection();
      const start = list.current;
      if (!selection || selection.rangeCount === 0 || !start || !event.clipboardData) return;
      const range = selection.getRangeAt(0);
      if (!range.intersectsNode(start)) return;
      const copied = copiedContent(range, (index) => {
        const entry = blocks[index];
        if (!entry) return null;
        if (entry.block) return entry.block.silent ? null : { tree: entry.block.tree, calls: places[index].calls };
        // Not rendered yet, although the selection asked for it: its source stands in.
        return text === null ? null : { source: linesOf(text, entry.line, entry.lines) };
      });
      if (!copied) return;
      event.clipboardData.setData("text/html", copied.html);
      event.clipboardData.setData("text/plain", copied.text);
      event.preventDefault();
    };
    doc.addEventListener("selectionchange", onSelection);
    doc.addEventListener("copy", onCopy);
    return () => {
      doc.removeEventListener("selectionchange", onSelection);
      doc.removeEventListener("copy", onCopy);
    };
  }, [windowed, blocks, places, text]);

  // A jump to an element of a block that is not drawn draws that block first.
  useEffect(() => {
    const view = scroller.current;
    if (!windowed || !view) return;
    return registerRevealer(view, (id) => {
      const index = blockHolding(blocks, places, id);
      const start = list.current;
      if (index < 0 || !start) return;
      // Straight to where the block is thought to be, so that the blocks drawn for the view are
      // the ones around it; the jump itself then moves the last bit.
      const listTop = start.getBoundingClientRect().top - view.getBoundingClientRect().top + view.scrollTop;
      view.scrollTop = listTop + offsets[index];
      // A block not rendered yet is asked for; the jump ends when it comes.
      jumpTarget.current = blocks[index].block ? null : id;
      flushSync(() => {
        anchor.current = null;
        setRange(clampRange({ from: index - 1, to: index + 4 }, blocks.length));
      });
    });
  }, [windowed, scroller, blocks, places, offsets]);

  // Blocks in view (and between the ends of a selection) that are not rendered are asked for.
  const spanFrom = Math.min(...pinned.map((key) => keys.indexOf(key)).filter((index) => index >= 0));
  const spanTo = Math.max(...pinned.map((key) => keys.indexOf(key) + 1));
  const wantFrom = Math.min(shown.from, spanFrom);
  const wantTo = Math.max(shown.to, spanTo);
  useEffect(() => {
    if (!onWant) return;
    for (let index = wantFrom; index < wantTo; index++) {
      if (blocks[index] && !blocks[index].block) return onWant(wantFrom, wantTo);
    }
  }, [onWant, blocks, wantFrom, wantTo]);

  // A jump that waited for its block goes on once the block is drawn.
  useEffect(() => {
    const id = jumpTarget.current;
    const view = scroller.current;
    if (id === null || !view) return;
    const target = [...(list.current?.querySelectorAll("[id]") ?? [])].find((element) => element.id === id);
    if (!target) return;
    jumpTarget.current = null;
    scrollToElement(view, target, "auto");
    // The drawing that the blocks' new heights ask for keeps the target where the jump put it,
    // not where the view was before; and should those heights still move it, it is put back.
    anchor.current = anchorOf(list.current, view);
    settleJump(view, target);
  });

  // Passes of the effect below that asked for another drawing without a frame in between.
  const passes = useRef(0);
  const deferred = useRef(0);
  useEffect(() => () => cancelAnimationFrame(deferred.current), []);

  useLayoutEffect(() => {
    const start = list.current;
    const view = scroller.current;
    if (!windowed || !start || !view) return;
    // Keep the block the reader looked at where it was, or the end of the page for a reader who
    // scrolled there: the blocks drawn there may come later and be of other heights than guessed.
    // Only while nothing else moved the view since: a jump or the source editor's lead that
    // takes the view away from the end is not undone by a drawing that comes before its event.
    const stayAtEnd = atEnd.current !== null && Math.abs(view.scrollTop - atEnd.current) < 1;
    const held = stayAtEnd ? PAGE_END : anchor.current;
    anchor.current = null;
    if (held === PAGE_END) {
      const end = view.scrollHeight - view.clientHeight;
      if (Math.abs(view.scrollTop - end) >= 1) correctScroll(view, end);
      if (stayAtEnd) atEnd.current = view.scrollTop;
    } else if (held) {
      const element = start.querySelector<HTMLElement>(`:scope > [data-block="${CSS.escape(held.key)}"]`);
      if (element) {
        const moved = element.getBoundingClientRect().top - held.top;
        if (Math.abs(moved) >= 1) correctScroll(view, view.scrollTop + moved);
      }
    }
    const changed = learnHeights(start, blocks, indexOfKey, measured.current);
    const next = () => {
      if (changed) {
        // The spaces above the view change with the heights learnt: what the reader looks at stays.
        anchor.current = heldPlace(list.current, view);
        setMeasures((count) => count + 1);
      } else {
        follow();
      }
    };
    // Drawing blocks teaches their heights, which may move the view onto other blocks to draw.
    // That settles within a few passes; a run of passes that has not is taken up again in the
    // next frame, so that no scroll, however fast, keeps the page drawing without end.
    if (++passes.current <= SETTLING_PASSES) {
      queueMicrotask(() => {
        passes.current = 0;
      });
      next();
    } else {
      cancelAnimationFrame(deferred.current);
      deferred.current = requestAnimationFrame(() => {
        passes.current = 0;
        next();
      });
    }
  });

  // The drawn range, plus pinned blocks outside it, in order; a space stands for every gap.
  // Blocks not rendered yet are part of the spaces.
  const drawnIndices = drawnIndicesOf(shown, pinned, keys).filter((index) => blocks[index].block !== null);
  const parts = [];
  let next = 0;
  for (const index of drawnIndices) {
    if (index > next) parts.push(space(next, index, offsets));
    next = index + 1;
    const block = blocks[index].block;
    if (!block || block.silent) continue;
    const place = places[index];
    parts.push(
      <div key={keys[index]} className={styles.block} data-block={keys[index]}>
        <BlockView block={block} components={components} ids={place.ids.join("\n")} calls={callsKey(place.calls)} lineOffset={place.lineOffset} />
      </div>,
    );
  }
  if (next < blocks.length) parts.push(space(next, blocks.length, offsets));
  // A text that draws nothing leaves the article empty.
  if (parts.length === 0) return null;
  return (
    <div ref={list} className={styles.page}>
      {parts}
    </div>
  );
});

/**
 * How many times in a row drawing the page may draw it again at once, as the heights it learnt
 * or the blocks now in view ask; beyond that the page is drawn again in the next frame.
 */
const SETTLING_PASSES = 8;

// Learns the heights of the blocks drawn in `start` into `measured`, by key; answers whether any
// changed. A block's height is the distance from its top to the top of the block that follows
// it in the document: the margins between two blocks collapse, so the distance to a space, or to
// a block drawn further on, would depend on what happens to be drawn and never settle.
function learnHeights(
  start: HTMLElement,
  blocks: PageBlock[],
  indexOfKey: Map<string, number>,
  measured: Map<string, number>,
): boolean {
  const drawn = [...start.children] as HTMLElement[];
  let changed = false;
  for (let i = 0; i + 1 < drawn.length; i++) {
    const key = drawn[i].dataset.block;
    const nextKey = drawn[i + 1].dataset.block;
    if (key === undefined || nextKey === undefined) continue;
    const index = indexOfKey.get(key);
    const nextIndex = indexOfKey.get(nextKey);
    if (index === undefined || nextIndex === undefined || !onlySilentBetween(blocks, index, nextIndex)) continue;
    const height = drawn[i + 1].getBoundingClientRect().top - drawn[i].getBoundingClientRect().top;
    const known = measured.get(key);
    if (known === undefined || Math.abs(known - height) >= 1) {
      measured.set(key, height);
      changed = true;
    }
  }
  return changed;
}

// Whether the blocks between `from` and `to` (both excluded) all draw nothing.
function onlySilentBetween(blocks: PageBlock[], from: number, to: number): boolean {
  if (to <= from) return false;
  for (let index = from + 1; index < to; index++) if (!blocks[index].block?.silent) return false;
  return true;
}

// The empty space of the height of the blocks from `from` up to `to`, which are not drawn; none
// for blocks that take no height.
function space(from: number, to: number, offsets: Float64Array) {
  const height = offsets[to] - offsets[from];
  if (height <= 0) return null;
  const attributes = { [SPACE_BLOCKS_ATTRIBUTE]: spaceBlocks(from, to) };
  return <div key={`space-${from}`} className={styles.space} style={{ height }} aria-hidden="true" {...attributes} />;
}

function drawnIndicesOf(shown: Range, pinned: readonly string[], keys: string[]): number[] {
  const indices = [];
  for (let index = shown.from; index < shown.to; index++) indices.push(index);
  if (pinned.length === 0) return indices;
  for (const key of pinned) {
    const index = keys.indexOf(key);
    if (index >= 0 && (index < shown.from || index >= shown.to) && !indices.includes(index)) indices.push(index);
  }
  return indices.sort((a, b) => a - b);
}

// The key of the drawn block of the page `start` that holds `node`, or null.
function blockKeyOf(start: HTMLElement, node: Node | null): string | null {
  const element = node instanceof Element ? node : (node?.parentElement ?? null);
  const wrapper = element?.closest<HTMLElement>("[data-block]");
  return wrapper && wrapper.parentElement === start ? (wrapper.dataset.block ?? null) : null;
}

function sameKeys(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((key, index) => key === b[index]);
}

// A guess at a block's height before it was ever drawn: a line of text per 90 characters or per
// source line, whichever is more.
function guessHeight(block: PageBlock): number {
  return Math.max(block.lines, block.chars / 90) * 26;
}

function clampRange({ from, to }: Range, length: number): Range {
  const start = Math.max(0, Math.min(from, length - 1));
  return { from: start, to: Math.max(start + 1, Math.min(to, length)) };
}

// The first index whose offset is greater than `value` (offsets grow).
function firstAfter(offsets: Float64Array, value: number): number {
  let low = 0;
  let high = offsets.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle] > value) high = middle;
    else low = middle + 1;
  }
  return low;
}

// What keeps its place while the page is drawn again: the end of the page for a reader there,
// else the block the reader looks at.
function heldPlace(start: HTMLElement | null, view: HTMLElement | null): Anchor | null {
  return atPageEnd(view) ? PAGE_END : anchorOf(start, view);
}

// The first drawn block in the visible part of `view`, and where it is: what the reader looks
// at. None at the very top of the page, which stays at the top, nor when the view shows only
// spaces: holding a block out of view in place would move the view by the heights the blocks
// drawn above it then turn out to have.
function anchorOf(start: HTMLElement | null, view: HTMLElement | null): Anchor | null {
  if (!start || !view || view.scrollTop <= 0) return null;
  const { top, bottom } = view.getBoundingClientRect();
  for (const element of start.children as HTMLCollectionOf<HTMLElement>) {
    const key = element.dataset.block;
    if (key === undefined) continue;
    const box = element.getBoundingClientRect();
    if (box.top >= bottom) return null;
    if (box.bottom > top) return { key, top: box.top };
  }
  return null;
}

/**
 * The index of the block of a page that holds the element with `id`, rendered or not: a
 * heading or footnote call by the ids its place gives it, a footnote's note or the heading of
 * the notes in the footnote section, anything else in a rendering. -1 when none does.
 */
export function blockHolding(blocks: PageBlock[], places: Place[], id: string): number {
  const prefix = "user-content-";
  if (id.startsWith(prefix)) {
    const slug = id.slice(prefix.length);
    const index = places.findIndex((place) => place.ids.includes(slug) || place.calls.some((call) => call.id === id));
    if (index >= 0) return index;
  }
  // The notes, and the section's heading, are in the footnote section, rendered or not.
  if (id.startsWith(FOOTNOTE_NOTE_ID) || id === FOOTNOTE_LABEL_ID) {
    const section = blocks.findIndex((entry) => entry.footnotes);
    if (section >= 0) return section;
  }
  return blocks.findIndex((entry) => entry.block !== null && packedHasId(entry.block.tree, id));
}

// How the ids of the footnote section's notes start, and its heading's id.
const FOOTNOTE_NOTE_ID = "user-content-user-content-fn-";
const FOOTNOTE_LABEL_ID = "user-content-footnote-label";
