import { countLineBreaks } from "../lineBreaks";
import { scanHeadingTexts } from "./headingScan";
import type { RenderedBlock } from "./protocol";
import { renderBlock, type BlockSource } from "./renderBlock";
import { definitionsIn, referencesIn, type BlockDefinition } from "./blockDefinitions";
import { MIN_BLOCK_CHARS, resplitBlocks, splitBlocks, type SourceBlock, type SplitText } from "./splitBlocks";

/** A block of the page: which rendering it shows and where its source starts. */
export interface LaidOutBlock {
  /** Names the block's rendering; equal keys render the same. */
  key: number;
  /** 1-based line of the document on which the block starts. */
  line: number;
  /** Length of the block's source, in characters and in lines: what its height is guessed from. */
  chars: number;
  lines: number;
  /**
   * The texts of the block's headings, read from its source, while it is not rendered: the ids
   * of the headings after it depend on them.
   */
  headings?: string[];
}

/** What a rendering of one text produced so far. */
export interface RenderUpdate {
  generation: number;
  /** The blocks of the whole text, in order; sent with the first update of a text. */
  layout?: LaidOutBlock[];
  /** Renderings the receiver did not have yet. */
  rendered: Array<[number, RenderedBlock]>;
  /** Set on the last update of a text; keys outside its layout will not be used again. */
  done: boolean;
  /** Set when a block could not be rendered; the text gets no further updates. */
  failed?: boolean;
  /**
   * The text is so long that only the blocks asked for (see {@link BlockSession.renderRange}),
   * and those whose heading texts cannot be read from their source, are rendered.
   */
  lazy?: boolean;
  /** The update answers a request for a range of blocks; its last one is `done`. */
  range?: boolean;
}

/** How a rendering hands its work over and yields to newer texts. */
export interface RenderPacing {
  /** Sends what was rendered so far. */
  post(update: RenderUpdate): void;
  /**
   * Asked between blocks; when it answers a promise, what was rendered so far is posted and the
   * rendering waits for it, then stops if it resolved to false (a newer text came). Absent, or
   * answering null: rendering goes on.
   */
  pause?: () => Promise<boolean> | null;
}

/**
 * Texts at least this long render their blocks only when asked: rendering all of a document of
 * tens of megabytes takes minutes of a core, and its pages would hold every rendering.
 */
export const LAZY_TEXT_CHARS = 2_000_000;

/**
 * Blocks of a text of {@link LAZY_TEXT_CHARS} or more are cut no shorter than this: every block
 * has its place in the layout the page receives and lays out, and such a text has thousands.
 */
export const LAZY_MIN_BLOCK_CHARS = 2_000;

/** The blocks a long text renders before it is asked for any: the top of the page. */
const FIRST_BLOCKS = 8;

// Keys of renderings by what they are rendered from: blocks that use no definitions of other
// blocks by their text alone, the others by the text of the definitions around them too.
class KeyTable {
  readonly plain = new Map<string, number>();
  readonly inContext = new Map<string, number>();
  get(plain: boolean, id: string): number | undefined {
    return (plain ? this.plain : this.inContext).get(id);
  }
  set(plain: boolean, id: string, key: number): void {
    (plain ? this.plain : this.inContext).set(id, key);
  }
}

// A block of the last text whose rendering the receiver does not hold.
interface PendingBlock {
  source: BlockSource;
  key: number;
  id: string;
  plain: boolean;
  /** Its heading texts read from its source, or null when only rendering tells them. */
  headings: string[] | null;
}

/**
 * The renderings one page holds, and the work of bringing them up to date with a new text:
 * only blocks whose source (with the definitions they may use) is new are rendered, and the
 * receiver is told which of the renderings it holds make up the page.
 */
export class BlockSession {
  /**
   * @param minChars the shortest block to cut (see {@link splitBlocks}).
   * @param lazyChars the length from which a text renders only the blocks asked for.
   * @param lazyMinChars the shortest block to cut from such a text.
   */
  constructor(
    private readonly minChars = MIN_BLOCK_CHARS,
    private readonly lazyChars = LAZY_TEXT_CHARS,
    private readonly lazyMinChars = LAZY_MIN_BLOCK_CHARS,
  ) {}

  // Renderings the receiver holds, and keys given to blocks of a long text not rendered yet (so
  // that a block keeps its key, and the height the page measured, until it is rendered).
  private held = new KeyTable();
  private unheld = new KeyTable();
  // The blocks of the last text still to be rendered, by key, and the key of each of its blocks.
  private unrendered = new Map<number, PendingBlock>();
  private layoutKeys: number[] = [];
  // The blocks of a long text last asked for, by index: an edit renders its new blocks there.
  private wanted = { from: 0, to: FIRST_BLOCKS };
  private generation = 0;
  // The last text cut into blocks, which the next one is cut again from where it differs.
  private previous: SplitText = { text: "", blocks: [] };
  private previousMinChars = 0;
  private nextKey = 1;
  // Labels referred to by a block's text, and the definitions it holds, kept while the block
  // exists: finding the definitions takes a parse.
  private referencesByText = new Map<string, Set<string>>();
  private definitionsByText = new Map<string, BlockDefinition[]>();
  // Heading texts read from a block's source, kept while the block exists.
  private headingsByText = new Map<string, string[] | null>();

  /** Renders `text`, posting updates; stops early when `pause` says a newer text came. */
  async render(text: string, generation: number, pacing: RenderPacing): Promise<void> {
    const lazy = text.length >= this.lazyChars;
    const minChars = lazy ? this.lazyMinChars : this.minChars;
    // Blocks cut to another length are no help: a text that grew past the limit is cut anew.
    const blocks =
      minChars === this.previousMinChars ? resplitBlocks(this.previous, text, minChars) : splitBlocks(text, minChars);
    this.previous = { text, blocks };
    this.previousMinChars = minChars;
    this.generation = generation;
    const sources = this.sourcesOf(blocks);
    const keys = new KeyTable();
    const layout: LaidOutBlock[] = [];
    this.unrendered = new Map();
    const headingsByText = new Map<string, string[] | null>();
    sources.forEach((source, index) => {
      const plain = source.before === "" && source.after === "";
      // A block's text keeps its hash from one text to the next, so finding it costs nothing
      // however long the document; a joined string would be hashed again every time.
      const id = plain ? source.text : contextId(source);
      let key = keys.get(plain, id);
      if (key === undefined) {
        key = this.held.get(plain, id);
        if (key === undefined) {
          key = this.unheld.get(plain, id) ?? this.nextKey++;
          let headings: string[] | null = null;
          if (lazy) {
            const known = headingsByText.get(source.text) ?? this.headingsByText.get(source.text);
            headings = known === undefined ? scanHeadingTexts(source.text) : known;
            headingsByText.set(source.text, headings);
          }
          this.unrendered.set(key, { source, key, id, plain, headings });
        }
        keys.set(plain, id, key);
      }
      const next = blocks[index + 1]?.line ?? blocks[index].line + countLineBreaks(source.text) + 1;
      const place: LaidOutBlock = { key, line: blocks[index].line, chars: source.text.length, lines: next - blocks[index].line };
      const headings = this.unrendered.get(key)?.headings;
      if (headings) place.headings = headings;
      layout.push(place);
    });
    this.headingsByText = headingsByText;
    this.layoutKeys = layout.map((place) => place.key);

    // A long text renders the blocks asked for first, then those whose headings only a
    // rendering tells; the others wait until they are asked for.
    let pending = [...this.unrendered.values()];
    if (lazy) {
      const inView = this.pendingIn(this.wanted.from, this.wanted.to);
      pending = [...inView, ...pending.filter((block) => !inView.includes(block) && block.headings === null)];
    }
    const finish = (finished: boolean) => {
      if (!finished) return;
      // The receiver drops renderings the finished text does not use, and so does the session.
      this.held = new KeyTable();
      this.unheld = new KeyTable();
      for (const plain of [true, false]) {
        for (const [id, key] of plain ? keys.plain : keys.inContext) (this.unrendered.has(key) ? this.unheld : this.held).set(plain, id, key);
      }
    };
    const finished = this.renderBlocks(pending, { generation, layout, rendered: [], done: false, lazy: lazy || undefined }, pacing);
    if (typeof finished === "boolean") finish(finished);
    else await finished.then(finish);
  }

  /**
   * Renders the blocks from index `from` up to `to` of the text of `generation` that are not
   * rendered yet: the part of a long text's page that comes into view.
   */
  async renderRange(from: number, to: number, generation: number, pacing: RenderPacing): Promise<void> {
    // Answered even when there is nothing to render, so that the receiver knows it was heard.
    const first: RenderUpdate = { generation, rendered: [], done: false, lazy: true, range: true };
    if (generation !== this.generation) return pacing.post({ ...first, done: true });
    this.wanted = { from, to };
    await this.renderBlocks(this.pendingIn(from, to), first, pacing);
  }

  // The blocks not rendered yet among those of the last text from index `from` up to `to`.
  private pendingIn(from: number, to: number): PendingBlock[] {
    const found = new Set<PendingBlock>();
    for (const key of this.layoutKeys.slice(Math.max(0, from), Math.max(0, to))) {
      const block = this.unrendered.get(key);
      if (block) found.add(block);
    }
    return [...found];
  }

  /** Forgets what the receiver holds: the next text renders every block. */
  reset(): void {
    this.held = new KeyTable();
    this.unheld = new KeyTable();
    this.unrendered.clear();
    this.layoutKeys = [];
    this.referencesByText.clear();
    this.definitionsByText.clear();
    this.headingsByText.clear();
  }

  // Renders `pending` into updates that start as `first`, posting them; answers whether it got
  // to the end (rather than stopping for a newer text or at a block that failed). Without a
  // pause it answers at once, so that the text's bookkeeping is done before the next request.
  private renderBlocks(pending: PendingBlock[], first: RenderUpdate, pacing: RenderPacing, from = 0): boolean | Promise<boolean> {
    const update = first;
    for (let index = from; index < pending.length; index++) {
      const block = pending[index];
      // Rendered meanwhile, through another request.
      if (!this.unrendered.has(block.key)) continue;
      let rendered: RenderedBlock;
      try {
        rendered = renderBlock(block.source);
      } catch {
        pacing.post({ ...update, done: true, failed: true });
        return false;
      }
      update.rendered.push([block.key, rendered]);
      // The receiver keeps every rendering it is sent until a finished text leaves it out.
      this.held.set(block.plain, block.id, block.key);
      this.unrendered.delete(block.key);
      const paused = pacing.pause?.() ?? null;
      if (paused) {
        pacing.post(update);
        const next: RenderUpdate = { generation: update.generation, rendered: [], done: false, lazy: update.lazy, range: update.range };
        return paused.then((goOn) => goOn && this.renderBlocks(pending, next, pacing, index + 1));
      }
    }
    update.done = true;
    pacing.post(update);
    return true;
  }

  // Each block with the definitions of other blocks that it may refer to, in document order:
  // where a label is defined twice, the first definition counts.
  private sourcesOf(blocks: SourceBlock[]): BlockSource[] {
    const definitionsByText = new Map<string, BlockDefinition[]>();
    const defining = new Map<string, number[]>();
    const definitions = blocks.map((block, index) => {
      const found = definitionsByText.get(block.text) ?? this.definitionsByText.get(block.text) ?? definitionsIn(block.text);
      definitionsByText.set(block.text, found);
      for (const { label } of found) {
        const list = defining.get(label) ?? [];
        if (list[list.length - 1] !== index) list.push(index);
        defining.set(label, list);
      }
      return found;
    });
    this.definitionsByText = definitionsByText;
    if (defining.size === 0) {
      this.referencesByText.clear();
      return blocks.map((block) => ({ before: "", text: block.text, after: "" }));
    }

    const references = new Map<string, Set<string>>();
    const sources = blocks.map((block, index) => {
      const labels = references.get(block.text) ?? this.referencesByText.get(block.text) ?? referencesIn(block.text);
      references.set(block.text, labels);
      const used = new Set<number>();
      for (const label of labels) {
        for (const other of defining.get(label) ?? []) if (other !== index) used.add(other);
      }
      // Only the definitions the block may use: a change to any other leaves its rendering be.
      const lines = (others: number[]) =>
        others.flatMap((other) => definitions[other].filter(({ label }) => labels.has(label)).map(({ source }) => source)).join("\n");
      const ordered = [...used].sort((a, b) => a - b);
      return {
        before: lines(ordered.filter((other) => other < index)),
        text: block.text,
        after: lines(ordered.filter((other) => other > index)),
      };
    });
    this.referencesByText = references;
    return sources;
  }
}

function contextId(source: BlockSource): string {
  return `${source.before}\u0000${source.text}\u0000${source.after}`;
}
