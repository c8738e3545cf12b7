import { countLineBreaks } from "../lineBreaks";
import type { RenderedBlock } from "./protocol";
import { renderBlock, type BlockSource } from "./renderBlock";
import { MIN_BLOCK_CHARS, normaliseLabel, resplitBlocks, type SourceBlock, type SplitText } from "./splitBlocks";

/** A block of the page: which rendering it shows and where its source starts. */
export interface LaidOutBlock {
  /** Names the block's rendering; equal keys render the same. */
  key: number;
  /** 1-based line of the document on which the block starts. */
  line: number;
  /** Length of the block's source, in characters and in lines: what its height is guessed from. */
  chars: number;
  lines: number;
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

const REFERENCE = /\[((?:[^[\]\\]|\\.){1,999})\]/g;

/**
 * The renderings one page holds, and the work of bringing them up to date with a new text:
 * only blocks whose source (with the definitions they may use) is new are rendered, and the
 * receiver is told which of the renderings it holds make up the page.
 */
export class BlockSession {
  /** @param minChars the shortest block to cut (see {@link splitBlocks}). */
  constructor(private readonly minChars = MIN_BLOCK_CHARS) {}

  // Rendering inputs the receiver holds, by their key: blocks that use no definitions of other
  // blocks by their text alone, the others by the text of the definitions around them too.
  private held = new Map<string, number>();
  private heldInContext = new Map<string, number>();
  // The last text cut into blocks, which the next one is cut again from where it differs.
  private previous: SplitText = { text: "", blocks: [] };
  private nextKey = 1;
  // Labels referred to by a block's text, kept while the block exists.
  private referencesByText = new Map<string, Set<string>>();

  /** Renders `text`, posting updates; stops early when `pause` says a newer text came. */
  async render(text: string, generation: number, pacing: RenderPacing): Promise<void> {
    const blocks = resplitBlocks(this.previous, text, this.minChars);
    this.previous = { text, blocks };
    const sources = this.sourcesOf(blocks);
    const keys = new Map<string, number>();
    const keysInContext = new Map<string, number>();
    const layout: LaidOutBlock[] = [];
    const pending: Array<[BlockSource, number, string]> = [];
    sources.forEach((source, index) => {
      const plain = source.before === "" && source.after === "";
      // A block's text keeps its hash from one text to the next, so finding it costs nothing
      // however long the document; a joined string would be hashed again every time.
      const id = plain ? source.text : contextId(source);
      const own = plain ? keys : keysInContext;
      let key = own.get(id) ?? (plain ? this.held : this.heldInContext).get(id);
      if (key === undefined) {
        key = this.nextKey++;
        pending.push([source, key, id]);
      }
      own.set(id, key);
      const next = blocks[index + 1]?.line ?? blocks[index].line + countLineBreaks(source.text) + 1;
      layout.push({ key, line: blocks[index].line, chars: source.text.length, lines: next - blocks[index].line });
    });

    let update: RenderUpdate = { generation, layout, rendered: [], done: false };
    let postedLayout = false;
    for (const [source, key, id] of pending) {
      let rendered: RenderedBlock;
      try {
        rendered = renderBlock(source);
      } catch {
        pacing.post({ ...update, done: true, failed: true });
        return;
      }
      update.rendered.push([key, rendered]);
      // The receiver keeps every rendering it is sent until a finished text leaves it out.
      (source.before === "" && source.after === "" ? this.held : this.heldInContext).set(id, key);
      const paused = pacing.pause?.() ?? null;
      if (paused) {
        pacing.post(update);
        postedLayout = true;
        update = { generation, rendered: [], done: false };
        if (!(await paused)) return;
      }
    }
    if (!postedLayout) update.layout = layout;
    update.done = true;
    this.held = keys;
    this.heldInContext = keysInContext;
    pacing.post(update);
  }

  /** Forgets what the receiver holds: the next text renders every block. */
  reset(): void {
    this.held.clear();
    this.heldInContext.clear();
    this.referencesByText.clear();
  }

  // Each block with the definitions of other blocks that it may refer to.
  private sourcesOf(blocks: SourceBlock[]): BlockSource[] {
    const defining = new Map<string, number[]>();
    blocks.forEach((block, index) => {
      for (const label of block.labels) {
        const list = defining.get(label) ?? [];
        if (list[list.length - 1] !== index) list.push(index);
        defining.set(label, list);
      }
    });
    if (defining.size === 0) {
      this.referencesByText.clear();
      return blocks.map((block) => ({ before: "", text: block.text, after: "" }));
    }

    const references = new Map<string, Set<string>>();
    const sources = blocks.map((block, index) => {
      let labels = references.get(block.text) ?? this.referencesByText.get(block.text);
      if (!labels) labels = referencesIn(block.text);
      references.set(block.text, labels);
      const used = new Set<number>();
      for (const label of labels) {
        for (const other of defining.get(label) ?? []) if (other !== index) used.add(other);
      }
      const ordered = [...used].sort((a, b) => a - b);
      return {
        before: ordered.filter((other) => other < index).map((other) => blocks[other].definitions).join("\n\n"),
        text: block.text,
        after: ordered.filter((other) => other > index).map((other) => blocks[other].definitions).join("\n\n"),
      };
    });
    this.referencesByText = references;
    return sources;
  }
}

function contextId(source: BlockSource): string {
  return `${source.before}\u0000${source.text}\u0000${source.after}`;
}

// Every bracketed text of a block, normalised as a label: what it may refer to.
function referencesIn(text: string): Set<string> {
  const labels = new Set<string>();
  if (!text.includes("]")) return labels;
  for (const match of text.matchAll(REFERENCE)) labels.add(normaliseLabel(match[1]));
  return labels;
}
