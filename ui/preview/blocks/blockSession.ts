import { countLineBreaks } from "../lineBreaks";
import { scanHeadingTexts } from "./headingScan";
import type { RenderedBlock } from "./protocol";
import { renderBlock, type BlockSource } from "./renderBlock";
import { definitionsIn, mayDefine, referencesIn, type BlockDefinition } from "./blockDefinitions";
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
  // What the definitions of a block's text and its references are, kept while the block exists.
  private labelsByText = new Map<string, BlockLabels>();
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
    this.labelsByText.clear();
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

  // Each block with the first definitions of the labels it may refer to that other blocks hold,
  // in document order. Finding a block's definitions
  // takes a parse, so only blocks that may define a label another block refers to are parsed:
  // the first text of a long document is not parsed whole.
  private sourcesOf(blocks: SourceBlock[]): BlockSource[] {
    const labelsByText = new Map<string, BlockLabels>();
    const facts = blocks.map((block) => {
      const known = labelsByText.get(block.text) ?? this.labelsByText.get(block.text) ?? { mayDefine: mayDefine(block.text) };
      labelsByText.set(block.text, known);
      return known;
    });
    this.labelsByText = labelsByText;
    const plain = () => blocks.map((block) => ({ before: "", text: block.text, after: "" }));
    const definable = new Set(facts.flatMap((fact) => [...fact.mayDefine]));
    if (definable.size === 0) return plain();

    // How many blocks refer to each label that some block may define.
    const referring = new Map<string, number>();
    const references = blocks.map((block, index) => {
      const labels = (facts[index].references ??= referencesIn(block.text));
      for (const label of labels) if (definable.has(label)) referring.set(label, (referring.get(label) ?? 0) + 1);
      return labels;
    });
    // The first definition of each label that a block refers to: where a label is defined twice,
    // it counts. A block that may define a label is parsed only when another block refers to it:
    // where that block alone refers to it, its own definition counts, and a later one, if it
    // holds none, serves it as well.
    const candidates = new Map<string, number[]>();
    facts.forEach((fact, index) => {
      for (const label of fact.mayDefine) {
        if (!referring.has(label)) continue;
        const list = candidates.get(label);
        if (list) list.push(index);
        else candidates.set(label, [index]);
      }
    });
    const first = new Map<string, { index: number; source: string }>();
    for (const [label, indices] of candidates) {
      for (const index of indices) {
        if (referring.get(label)! <= (references[index].has(label) ? 1 : 0)) continue;
        const definition = (facts[index].definitions ??= definitionsIn(blocks[index].text)).find((found) => found.label === label);
        if (definition) {
          first.set(label, { index, source: definition.source });
          break;
        }
      }
    }
    if (first.size === 0) return plain();

    return blocks.map((block, index) => {
      const before: Array<[number, string]> = [];
      const after: Array<[number, string]> = [];
      for (const label of references[index]) {
        const definition = first.get(label);
        if (definition && definition.index !== index) (definition.index < index ? before : after).push([definition.index, definition.source]);
      }
      return { before: inOrder(before), text: block.text, after: inOrder(after) };
    });
  }
}

// Definitions by the index of their block, as lines in document order: the same definitions
// make the same text, however the labels came.
function inOrder(definitions: Array<[number, string]>): string {
  if (definitions.length === 0) return "";
  return definitions
    .sort(([a, first], [b, second]) => a - b || (first < second ? -1 : first > second ? 1 : 0))
    .map(([, source]) => source)
    .join("\n");
}

// What a block's text may define and refers to, each found once.
interface BlockLabels {
  /** Labels the block may define, found without a parse. */
  mayDefine: Set<string>;
  /** Labels the block may refer to; found once some block may define a label. */
  references?: Set<string>;
  /** The block's definitions; found once another block may refer to one of them. */
  definitions?: BlockDefinition[];
}

function contextId(source: BlockSource): string {
  return `${source.before}\u0000${source.text}\u0000${source.after}`;
}
