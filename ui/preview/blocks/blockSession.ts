import { countLineBreaks } from "../lineBreaks";
import { footnoteMentions, scanDefinedFootnotes, scanFootnoteCalls } from "./footnoteScan";
import { scanHeadingTexts } from "./headingScan";
import type { FootnoteCall, RenderedBlock } from "./protocol";
import {
  definedFootnotes,
  readBlockNotes,
  renderBlockWithNotes,
  renderFootnoteSection,
  type BlockNotes,
  type BlockSource,
  type OpenEnd,
  type PlacedNotes,
} from "./renderBlock";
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
  /**
   * The block's footnote calls, read from its source, while it is not rendered: the numbers of
   * the calls after it depend on them.
   */
  calls?: FootnoteCall[];
  /**
   * The block is the page's footnote section, which ends a page whose document defines
   * footnotes; its source is the notes of every block.
   */
  footnotes?: true;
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

// What a rendering is rendered from: a block alone, a block with definitions of other blocks
// around it, or the footnote section.
type KeyKind = "plain" | "inContext" | "section";
const KEY_KINDS: readonly KeyKind[] = ["plain", "inContext", "section"];

// Keys of renderings by what they are rendered from: blocks that use no definitions of other
// blocks by their text alone, the others by the text of the definitions around them too, the
// footnote section by the calls and the blocks of notes it is made of.
class KeyTable {
  readonly byKind: Record<KeyKind, Map<string, number>> = { plain: new Map(), inContext: new Map(), section: new Map() };
  get(kind: KeyKind, id: string): number | undefined {
    return this.byKind[kind].get(id);
  }
  set(kind: KeyKind, id: string, key: number): void {
    this.byKind[kind].set(id, key);
  }
}

// A block of the last text whose rendering the receiver does not hold.
interface PendingBlock {
  /** What a block is rendered from; null for the footnote section, which has `section`. */
  source: BlockSource | null;
  key: number;
  id: string;
  kind: KeyKind;
  /** Its heading texts read from its source, or null when only rendering tells them. */
  headings: string[] | null;
  /** Its footnote calls read from its source, or null when only rendering tells them. */
  calls: FootnoteCall[] | null;
  section?: SectionSource;
}

// The footnote section of a text: the identifiers of the calls outside notes, in document order,
// and the blocks whose notes it shows.
interface SectionSource {
  calls: string[];
  /** The blocks that hold notes, whose notes are read when the section is rendered. */
  parts: Array<{ key: number; source: BlockSource; line: number }>;
  /** The last block, rendered with the section when HTML it leaves open takes the section in. */
  end?: OpenEnd;
}

// The last block of a text, which the footnote section follows.
interface EndBlock {
  key: number;
  kind: KeyKind;
  id: string;
  source: BlockSource;
  line: number;
}

// The footnotes of the last text, and where its footnote section is in the layout.
interface TextFootnotes {
  /** Indices of the blocks that define footnotes, in order, with their sources and lines. */
  defining: number[];
  sources: BlockSource[];
  lines: number[];
  sectionIndex: number;
  /** The section's key until it is known what the section is made of. */
  provisional: number;
  /** Whether that key names no rendering yet, so that the section may take it. */
  provisionalIsFree: boolean;
  end: EndBlock;
  lazy: boolean;
}

// Stands, in a rendering's list of blocks, for the moment the footnote section's source is
// known: once every block before it has told its footnote calls.
const SECTION_TURN: PendingBlock = { source: null, key: 0, id: "", kind: "section", headings: [], calls: [] };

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
  private layout: LaidOutBlock[] = [];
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
  // The footnotes a block's text defines and may call, kept while the block exists.
  private definedByText = new Map<string, string[]>();
  private mentionsByText = new Map<string, Map<string, string>>();
  // The footnote calls and notes of renderings the receiver holds or may be sent.
  private callsByKey = new Map<number, FootnoteCall[]>();
  private notesByKey = new Map<number, BlockNotes | null>();
  // Whether a rendering's block leaves HTML open at its end, and what the last text's last block did.
  private openEndByKey = new Map<number, boolean>();
  private lastEnd: { kind: KeyKind; id: string; open: boolean } | null = null;
  // The keys of the text being rendered, its footnotes, and the key of the last footnote section.
  private keys = new KeyTable();
  private footnotes: TextFootnotes | null = null;
  private sectionKey: number | null = null;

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
    const notes = this.footnotesOf(blocks);
    const sources = withFootnoteStubs(this.sourcesOf(blocks), notes.stubs);
    const keys = new KeyTable();
    this.keys = keys;
    const layout: LaidOutBlock[] = [];
    this.unrendered = new Map();
    const headingsByText = new Map<string, string[] | null>();
    const defined = (identifier: string) => notes.defined.has(identifier);
    let end = null as EndBlock | null;
    sources.forEach((source, index) => {
      const kind: KeyKind = source.before === "" && source.after === "" ? "plain" : "inContext";
      // A block's text keeps its hash from one text to the next, so finding it costs nothing
      // however long the document; a joined string would be hashed again every time.
      const id = kind === "plain" ? source.text : contextId(source);
      let key = keys.get(kind, id);
      if (key === undefined) {
        key = this.held.get(kind, id);
        if (key === undefined) {
          key = this.unheld.get(kind, id) ?? this.nextKey++;
          let headings: string[] | null = null;
          let calls: FootnoteCall[] | null = null;
          if (lazy) {
            const known = headingsByText.get(source.text) ?? this.headingsByText.get(source.text);
            headings = known === undefined ? scanHeadingTexts(source.text) : known;
            headingsByText.set(source.text, headings);
            calls = this.callsByKey.get(key) ?? (notes.defined.size === 0 ? [] : scanFootnoteCalls(source.text, defined));
            if (calls) this.callsByKey.set(key, calls);
          }
          this.unrendered.set(key, { source, key, id, kind, headings, calls });
        }
        keys.set(kind, id, key);
      }
      const next = blocks[index + 1]?.line ?? blocks[index].line + countLineBreaks(source.text) + 1;
      const place: LaidOutBlock = { key, line: blocks[index].line, chars: source.text.length, lines: next - blocks[index].line };
      const unrendered = this.unrendered.get(key);
      if (unrendered?.headings) place.headings = unrendered.headings;
      if (unrendered?.calls?.length) place.calls = unrendered.calls;
      layout.push(place);
      if (index === sources.length - 1) end = { key, kind, id, source, line: blocks[index].line };
    });
    this.headingsByText = headingsByText;

    // A document that defines footnotes ends with its footnote section, whose source is known
    // once every block has told its calls: until then it keeps the key it had.
    this.footnotes = null;
    let endFirst: PendingBlock | null = null;
    if (notes.defined.size > 0 && end) {
      const last = layout.at(-1);
      const kept = this.sectionKey !== null && [...this.held.byKind.section.values()].includes(this.sectionKey);
      const provisional = kept ? this.sectionKey! : this.nextKey++;
      this.footnotes = {
        defining: notes.defining,
        sources: notes.defining.map((index) => sources[index]),
        lines: notes.defining.map((index) => blocks[index].line),
        sectionIndex: layout.length,
        provisional,
        provisionalIsFree: !kept,
        end,
        lazy,
      };
      layout.push({ key: provisional, line: last ? last.line + last.lines : 1, chars: 80 * notes.defined.size, lines: 2 * notes.defined.size, footnotes: true });
      // A last block known to take the section in is rendered only with it; one that may, at
      // once, so that the section can be settled.
      const endKey = end.key;
      const endBlock = this.unrendered.get(endKey);
      const open = this.openEndOf(end);
      if (endBlock && open === true && layout.findIndex((place) => place.key === endKey) === layout.length - 2) {
        this.unrendered.delete(endKey);
      } else if (endBlock && open === undefined) {
        endFirst = endBlock;
      }
    }
    this.layoutKeys = layout.map((place) => place.key);
    this.layout = layout;

    // A long text renders the blocks asked for first, then those whose headings or footnote
    // calls only a rendering tells; the others wait until they are asked for.
    let pending = [...this.unrendered.values()];
    if (lazy) {
      const inView = this.pendingIn(this.wanted.from, this.wanted.to);
      pending = [
        ...inView,
        ...pending.filter((block) => !inView.includes(block) && (block.headings === null || block.calls === null || block === endFirst)),
      ];
    }
    if (this.footnotes) pending.push(SECTION_TURN);
    const finish = (finished: boolean) => {
      if (!finished || generation !== this.generation) return;
      // The receiver drops renderings the finished text does not use, and so does the session.
      this.held = new KeyTable();
      this.unheld = new KeyTable();
      const used = new Set(this.layoutKeys);
      for (const kind of KEY_KINDS) {
        for (const [id, key] of keys.byKind[kind]) if (used.has(key)) (this.unrendered.has(key) ? this.unheld : this.held).set(kind, id, key);
      }
      for (const known of [this.callsByKey, this.notesByKey, this.openEndByKey]) {
        for (const key of known.keys()) if (!used.has(key)) known.delete(key);
      }
      this.sectionKey = this.footnotes ? this.layoutKeys[this.footnotes.sectionIndex] : null;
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
    this.layout = [];
    this.footnotes = null;
    this.labelsByText.clear();
    this.headingsByText.clear();
    this.definedByText.clear();
    this.mentionsByText.clear();
    this.callsByKey.clear();
    this.notesByKey.clear();
    this.openEndByKey.clear();
    this.lastEnd = null;
    this.sectionKey = null;
  }

  // Renders `pending` into updates that start as `first`, posting them; answers whether it got
  // to the end (rather than stopping for a newer text or at a block that failed). Without a
  // pause it answers at once, so that the text's bookkeeping is done before the next request.
  private renderBlocks(pending: PendingBlock[], first: RenderUpdate, pacing: RenderPacing, from = 0): boolean | Promise<boolean> {
    const update = first;
    for (let index = from; index < pending.length; index++) {
      const block = pending[index] === SECTION_TURN ? this.settleSection(update) : pending[index];
      // Rendered meanwhile, through another request, or not to be rendered now.
      if (!block || !this.unrendered.has(block.key)) continue;
      let rendered: RenderedBlock;
      try {
        if (block.section) {
          rendered = this.renderSection(block.section);
        } else {
          const result = renderBlockWithNotes(block.source!);
          rendered = result.block;
          this.callsByKey.set(block.key, rendered.calls ?? []);
          this.openEndByKey.set(block.key, result.openEnd);
          if (result.notes) this.notesByKey.set(block.key, result.notes);
        }
      } catch {
        pacing.post({ ...update, done: true, failed: true });
        return false;
      }
      update.rendered.push([block.key, rendered]);
      // The receiver keeps every rendering it is sent until a finished text leaves it out.
      this.held.set(block.kind, block.id, block.key);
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

  // Decides, once every block of the last text has told its footnote calls, what its footnote
  // section is made of and which key names it; an update that changes the key carries the new
  // layout. Answers the section when it is to be rendered now.
  private settleSection(update: RenderUpdate): PendingBlock | null {
    const notes = this.footnotes;
    if (!notes) return null;
    const { end } = notes;
    const open = this.openEndOf(end);
    if (open === undefined) return null;
    // HTML the last block leaves open takes the section in: the two are rendered as one, which
    // takes the last block's place.
    const until = open ? notes.sectionIndex - 1 : notes.sectionIndex;
    const calls: string[] = [];
    for (const key of this.layoutKeys.slice(0, until)) {
      const known = this.callsByKey.get(key);
      if (!known) return null;
      for (const [identifier] of known) calls.push(identifier);
    }
    this.lastEnd = { kind: end.kind, id: end.id, open };
    const parts = notes.defining
      .map((index, n) => ({ index, key: this.layoutKeys[index], source: notes.sources[n], line: notes.lines[n] }))
      .filter(({ index }) => index < until);
    // Notes are named by what they render from, which the renderings of a text's blocks tell;
    // in a long text, whose blocks render when asked for, by their block's key. Those that may
    // hold task boxes are named by their line too.
    const named = parts
      .map(({ key, source, line }) => {
        const known = notes.lazy ? undefined : this.notesOf(key, source);
        if (known === null) return "";
        const name = known ? known.id : `${key}`;
        return (known ? known.hasTasks : TASK_BOX.test(source.text)) ? `${name}@${line}` : name;
      })
      .join("\u0000");
    const id = `${open ? `${end.kind}\u0000${end.id}\u0000${end.line}\u0001` : ""}${calls.join(" ")}\u0001${named}`;

    let key = this.keys.get("section", id) ?? this.held.get("section", id) ?? this.unheld.get("section", id);
    const rendered = key !== undefined && this.held.get("section", id) === key;
    if (key === undefined) key = notes.provisionalIsFree ? notes.provisional : this.nextKey++;
    this.keys.set("section", id, key);
    notes.provisionalIsFree = false;
    const at = until;
    if (this.layoutKeys[at] !== key || at !== notes.sectionIndex) {
      // Taking the last block's place, the section takes its lines, not what was read of it.
      const { headings: _headings, calls: _calls, ...place } = this.layout[at];
      const layout = this.layout.slice(0, at);
      layout.push({ ...place, key, footnotes: true });
      this.layout = layout;
      this.layoutKeys = layout.map((entry) => entry.key);
      notes.sectionIndex = at;
      update.layout = layout;
    }
    if (rendered) return null;
    const section: SectionSource = { calls, parts };
    if (open) section.end = { source: end.source, line: end.line };
    const block: PendingBlock = { source: null, key, id, kind: "section", headings: [], calls: [], section };
    this.unrendered.set(key, block);
    const { from, to } = this.wanted;
    return !notes.lazy || (at >= from && at < to) ? block : null;
  }

  // Whether the last block of the text leaves HTML open at its end; undefined until it is
  // rendered, when its source does not tell.
  private openEndOf(end: EndBlock): boolean | undefined {
    const known = this.openEndByKey.get(end.key);
    if (known !== undefined) return known;
    if (this.lastEnd && this.lastEnd.kind === end.kind && this.lastEnd.id === end.id) return this.lastEnd.open;
    return end.source.text.includes("<") ? undefined : false;
  }

  // The footnote section made of `source`.
  private renderSection(source: SectionSource): RenderedBlock {
    const placed: PlacedNotes[] = [];
    for (const { key, source: block, line } of source.parts) {
      const notes = this.notesOf(key, block);
      if (notes) placed.push({ notes, line });
    }
    return renderFootnoteSection(source.calls, placed, source.end);
  }

  // The notes of the block of `key`, read from `source` if its rendering did not tell them.
  private notesOf(key: number, source: BlockSource): BlockNotes | null {
    let notes = this.notesByKey.get(key);
    if (notes === undefined) {
      notes = readBlockNotes(source);
      this.notesByKey.set(key, notes);
    }
    return notes;
  }

  // Which footnotes each block defines, and the definitions of other blocks it needs in order
  // that its calls are calls: stand-ins, whose notes render in the footnote section, not here.
  private footnotesOf(blocks: SourceBlock[]): { defined: Set<string>; defining: number[]; stubs: string[] } {
    const definedByText = new Map<string, string[]>();
    const mentionsByText = new Map<string, Map<string, string>>();
    const defined = new Set<string>();
    const defining: number[] = [];
    const own = blocks.map((block, index) => {
      const identifiers =
        definedByText.get(block.text) ?? this.definedByText.get(block.text) ?? scanDefinedFootnotes(block.text) ?? definedFootnotes(block.text);
      definedByText.set(block.text, identifiers);
      for (const identifier of identifiers) defined.add(identifier);
      if (identifiers.length > 0) defining.push(index);
      return identifiers;
    });
    this.definedByText = definedByText;
    if (defined.size === 0) {
      this.mentionsByText.clear();
      return { defined, defining, stubs: [] };
    }
    const stubs = blocks.map((block, index) => {
      const mentions = mentionsByText.get(block.text) ?? this.mentionsByText.get(block.text) ?? footnoteMentions(block.text);
      mentionsByText.set(block.text, mentions);
      const needed: string[] = [];
      for (const [identifier, label] of mentions) {
        if (defined.has(identifier) && !own[index].includes(identifier)) needed.push(`[^${label}]:`);
      }
      return needed.join("\n\n");
    });
    this.mentionsByText = mentionsByText;
    return { defined, defining, stubs };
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

/**
 * `sources` with the stand-ins `stubs` gives each block: after it, where nothing the block leaves
 * open can take them in; before the last block, which may end inside a fence.
 */
function withFootnoteStubs(sources: BlockSource[], stubs: string[]): BlockSource[] {
  if (stubs.every((stub) => stub === "")) return sources;
  return sources.map((source, index) => {
    const stub = stubs[index];
    if (stub === "") return source;
    if (index === sources.length - 1) return { ...source, before: source.before === "" ? stub : `${source.before}\n\n${stub}` };
    return { ...source, after: source.after === "" ? stub : `${source.after}\n\n${stub}` };
  });
}

// A task box, which notes may hold.
const TASK_BOX = /\[[ xX]\]/;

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
