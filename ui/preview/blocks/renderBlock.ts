import type { Element, ElementContent, Root as HastRoot, RootContent as HastContent } from "hast";
import { headingRank } from "hast-util-heading-rank";
import { toString as textOf } from "hast-util-to-string";
import { urlAttributes } from "html-url-attributes";
import type { Definition, FootnoteDefinition, Nodes as MdastNodes, Root as MdastRoot } from "mdast";
import rehypeRaw from "rehype-raw";
import rehypeSlug from "rehype-slug";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified, type PluggableList } from "unified";
import { VFile } from "vfile";
import { countLineBreaks } from "../lineBreaks";
import { createRenderChain, stampTaskLines, type RenderChain } from "../renderChain";
import { footnoteIdPart } from "./footnoteScan";
import { FOOTNOTE_CALL_MARK, HEADING_ID_MARK, type FootnoteCall, type RenderedBlock } from "./protocol";
import { packTree } from "./treeCodec";

/** What one block is rendered from. */
export interface BlockSource {
  /** Definitions of earlier blocks, placed before the block so that the first definition wins. */
  before: string;
  /** The block's own source. */
  text: string;
  /** Definitions of later blocks, placed after the block. */
  after: string;
}

interface BlockData {
  /** Offsets of the block's own source within the rendered text. */
  from: number;
  to: number;
  /** Lines placed before the block. */
  lineShift: number;
  headings: string[];
  silent: boolean;
  /**
   * The block's footnote calls outside its notes, in order: those of the Markdown tree, then
   * those the conversion to HTML kept (it drops table cells beyond the header's).
   */
  calls: FootnoteCall[];
  notes: BlockNotes | null;
  /** Whether raw HTML left open at the block's end would take in what follows it. */
  openEnd: boolean;
  probed: boolean;
}

/**
 * The footnote definitions of a block, as Markdown trees read in its place in the document
 * (calls and references resolved as the whole document resolves them), with the link definitions
 * their references use. Lines count from the block's first line. The page's footnote section is
 * rendered from those of every block.
 */
export interface BlockNotes {
  notes: FootnoteDefinition[];
  definitions: Definition[];
  /** Whether the notes hold task boxes, whose lines depend on where the block is. */
  hasTasks: boolean;
  /** What the notes render from, without their places: equal for notes that render the same. */
  id: string;
}

function blockData(file: VFile): BlockData {
  return file.data as unknown as BlockData;
}

const SILENT = new Set(["definition", "footnoteDefinition", "yaml", "toml"]);

/** Drops what the definitions placed around the block render to, keeping the definitions. */
function keepOwnSource() {
  return (tree: MdastRoot, file: VFile): undefined => {
    const { from, to } = blockData(file);
    tree.children = tree.children.filter((node) => {
      if (node.type === "definition") return true;
      const start = node.position?.start.offset ?? from;
      return start >= from && start < to;
    });
    blockData(file).silent = tree.children.every((node) => SILENT.has(node.type));
  };
}

// Set on the element of a footnote call, from the Markdown tree to the HTML tree: the call's index.
const CALL_INDEX = "dataBlockCallIndex";

/**
 * Records the block's footnote calls in order, and its footnote definitions: the page numbers
 * the calls, and its footnote section holds the notes. Calls inside notes are numbered by the
 * section, as the whole document numbers them when it builds its section.
 */
function gatherFootnotes() {
  return (tree: MdastRoot, file: VFile): undefined => {
    const data = blockData(file);
    const notes: FootnoteDefinition[] = [];
    const definitions = new Map<string, Definition>();
    // Each node, and whether it lies inside a note.
    const pending: Array<[MdastNodes, boolean]> = [[tree, false]];
    while (pending.length > 0) {
      const [node, inNote] = pending.pop()!;
      if (node.type === "footnoteDefinition" && !inNote) notes.push(node);
      if (node.type === "definition") {
        const id = node.identifier.toUpperCase();
        if (!definitions.has(id)) definitions.set(id, node);
      } else if (node.type === "footnoteReference" && !inNote) {
        node.data = { ...node.data, hProperties: { ...node.data?.hProperties, [CALL_INDEX]: data.calls.length } };
        const identifier = node.identifier.toUpperCase();
        data.calls.push([identifier, footnoteIdPart(identifier)]);
      }
      const inside = inNote || node.type === "footnoteDefinition";
      if ("children" in node) for (let i = node.children.length - 1; i >= 0; i--) pending.push([node.children[i], inside]);
    }
    if (notes.length > 0) data.notes = notesOf(notes, definitions, data.lineShift);
  };
}

// Copies of `notes` with lines counted from the block's start, and the definitions they use.
function notesOf(notes: FootnoteDefinition[], definitions: Map<string, Definition>, lineShift: number): BlockNotes {
  const copies = structuredClone(notes);
  const used = new Map<string, Definition>();
  let hasTasks = false;
  const pending: MdastNodes[] = [...copies];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.position) {
      node.position.start.line -= lineShift;
      node.position.end.line -= lineShift;
    }
    if (node.type === "listItem" && typeof node.checked === "boolean") hasTasks = true;
    if (node.type === "linkReference" || node.type === "imageReference") {
      const id = node.identifier.toUpperCase();
      const definition = definitions.get(id);
      if (definition) used.set(id, definition);
    }
    if ("children" in node) pending.push(...node.children);
  }
  const kept = [...used.values()];
  const id = JSON.stringify([copies, kept], (name, value: unknown) => (name === "position" ? undefined : value));
  return { notes: copies, definitions: kept, hasTasks, id };
}

/**
 * Leaves the block's footnote calls for the page to number: each call link gets the mark and
 * the call's index as id and text. The block's own footnote section goes; the page has one.
 * Runs on the tree as converted, whose order is the order in which the conversion numbers calls.
 */
function markFootnoteCalls() {
  return (tree: HastRoot, file: VFile): undefined => {
    const data = blockData(file);
    const last = tree.children.at(-1);
    if (last?.type === "element" && last.tagName === "section" && last.properties.dataFootnotes) {
      tree.children.pop();
      if (tree.children.at(-1)?.type === "text") tree.children.pop();
    }
    if (data.calls.length === 0) return;
    const kept: FootnoteCall[] = [];
    walk(tree, (node) => {
      if (node.type !== "element" || node.properties[CALL_INDEX] === undefined) return;
      const call = data.calls[Number(node.properties[CALL_INDEX])];
      delete node.properties[CALL_INDEX];
      const link = node.children.find((child) => child.type === "element");
      if (!link) return;
      const index = kept.push(call) - 1;
      link.properties.id = FOOTNOTE_CALL_MARK + index;
      link.children = [{ type: "text", value: `${FOOTNOTE_CALL_MARK}${index}${FOOTNOTE_CALL_MARK}` }];
    });
    data.calls = kept;
  };
}

// Stands for the footnote section after the block, with the kinds of element the section holds.
function endProbe(): Element {
  const element = (tagName: string, children: ElementContent[]): Element => ({ type: "element", tagName, properties: {}, children });
  const text = (value: string): ElementContent => ({ type: "text", value });
  const probe = element("section", [element("h2", [text("h")]), element("ol", [element("li", [element("p", [text("p")])])])]);
  probe.properties = { [END_PROBE]: true };
  return probe;
}

const END_PROBE = "dataBlockEndProbe";

/**
 * Puts a stand-in for the footnote section after the block, for {@link checkBlockEnd} to find
 * once raw HTML is parsed: HTML left open at the end of the document takes in its footnote
 * section, and the block that leaves it open must then be rendered together with the section.
 */
function probeBlockEnd() {
  return (tree: HastRoot, file: VFile): undefined => {
    tree.children.push(endProbe());
    blockData(file).probed = true;
  };
}

/** Takes the stand-in out again, noting whether the block's HTML left it as it was. */
function checkBlockEnd() {
  return (tree: HastRoot, file: VFile): undefined => {
    if (!blockData(file).probed) return;
    const last = tree.children.at(-1);
    if (last?.type === "element" && last.properties[END_PROBE] !== undefined) {
      tree.children.pop();
      blockData(file).openEnd = JSON.stringify(stripped(last)) !== JSON.stringify(stripped(endProbe()));
      return;
    }
    // Moved, taken apart or made text: it is removed wherever it went.
    blockData(file).openEnd = true;
    walk(tree, (node, parent, index) => {
      if (node.type === "element" && node.properties[END_PROBE] !== undefined && parent) parent.children.splice(index, 1);
    });
  };
}

// A tree's element names and texts only.
function stripped(node: ElementContent): unknown {
  return node.type === "element" ? [node.tagName, ...node.children.map(stripped)] : node.type === "text" ? node.value : null;
}

/** Marks each heading without an id, and records its text for the id the page gives it. */
function markHeadings() {
  return (tree: HastRoot, file: VFile): undefined => {
    const headings = blockData(file).headings;
    walk(tree, (node) => {
      if (node.type === "element" && headingRank(node) && !node.properties.id) {
        node.properties.id = HEADING_ID_MARK + headings.length;
        headings.push(textOf(node));
      }
    });
  };
}

/** Counts task-box lines from the block's first line rather than from the definitions before it. */
function shiftTaskLines() {
  return (tree: HastRoot, file: VFile): undefined => {
    const shift = blockData(file).lineShift;
    if (shift === 0) return;
    walk(tree, (node) => {
      if (node.type === "element" && node.tagName === "input" && typeof node.properties.dataLine === "number") {
        node.properties.dataLine -= shift;
      }
    });
  };
}

const chain = createRenderChain({ taskLines: true });
const rehypeSteps: PluggableList = (chain.rehypePlugins ?? []).flatMap((step): PluggableList => {
  const plugin = Array.isArray(step) ? step[0] : step;
  if (plugin === stampTaskLines) return [stampTaskLines, shiftTaskLines];
  if (plugin === rehypeRaw) return [step, checkBlockEnd];
  // Heading ids are unique across the document; the page assigns them in document order.
  if (plugin === rehypeSlug) return [markHeadings];
  return [step];
});

/** Steps a processor adds to, or puts in place of, those of its rendering chain. */
export interface ChainSteps {
  /** Markdown-tree steps run after the chain's own. */
  markdown?: PluggableList;
  /** The HTML-tree steps; the chain's own when absent. */
  html?: PluggableList;
}

/**
 * The unified processor of a rendering chain: the Markdown parser with the chain's syntax
 * extensions, the conversion to an HTML tree, then the chain's HTML steps. Whatever runs a
 * chain (a preview block, an exported page) runs it through this one assembly.
 */
export function createChainProcessor(chain: RenderChain, steps: ChainSteps = {}) {
  return unified()
    .use(remarkParse)
    .use(chain.remarkPlugins ?? [])
    .use(steps.markdown ?? [])
    .use(remarkRehype, chain.remarkRehypeOptions)
    .use(steps.html ?? chain.rehypePlugins ?? [])
    .freeze();
}

const processor = createChainProcessor(chain, { markdown: [keepOwnSource, gatherFootnotes], html: [markFootnoteCalls, ...rehypeSteps] });
// The same, with a stand-in for what would follow the block.
const probingProcessor = createChainProcessor(chain, {
  markdown: [keepOwnSource, gatherFootnotes],
  html: [markFootnoteCalls, probeBlockEnd, ...rehypeSteps],
});
// The same reading of a block, without the conversion to HTML: what its notes need.
const notesReader = unified()
  .use(remarkParse)
  .use(chain.remarkPlugins ?? [])
  .use([keepOwnSource, gatherFootnotes])
  .freeze();
// The footnote section: a Markdown tree made of calls and notes, converted and finished as blocks are.
const sectionProcessor = unified()
  .use(remarkRehype, chain.remarkRehypeOptions)
  .use([dropCallParagraph, ...rehypeSteps])
  .freeze();

/**
 * Renders one block through the preview's rendering chain, with the definitions it may refer
 * to around it. Throws what the chain throws (a document too deep for it, for instance).
 */
export function renderBlock(source: BlockSource): RenderedBlock {
  return renderBlockWithNotes(source).block;
}

/** What rendering a block tells beyond its rendering. */
export interface BlockOutcome {
  block: RenderedBlock;
  /** The block's footnote definitions, for the page's footnote section. */
  notes: BlockNotes | null;
  /**
   * Raw HTML left open at the block's end would take in what follows: at the end of a
   * document, its footnote section.
   */
  openEnd: boolean;
}

/** {@link renderBlock}, and what the page's footnote section needs of the block. */
export function renderBlockWithNotes(source: BlockSource): BlockOutcome {
  // Only raw HTML can leave anything open. Where it does, the stand-in may have changed what
  // the parser made of it, and the block is rendered again without.
  const probing = source.text.includes("<");
  let file = blockFile(source);
  let tree = (probing ? probingProcessor : processor).runSync(processor.parse(file), file) as HastRoot;
  const openEnd = blockData(file).openEnd;
  if (openEnd) {
    file = blockFile(source);
    tree = processor.runSync(processor.parse(file), file) as HastRoot;
  }
  const data = blockData(file);
  const hasTasks = finishTree(tree);
  const block: RenderedBlock = { tree: packTree(tree), headings: data.headings, hasTasks, silent: data.silent };
  if (data.calls.length > 0) block.calls = data.calls;
  return { block, notes: data.notes, openEnd };
}

/** The footnote definitions of a block, read as {@link renderBlockWithNotes} reads them. */
export function readBlockNotes(source: BlockSource): BlockNotes | null {
  const file = blockFile(source);
  notesReader.runSync(notesReader.parse(file), file);
  return blockData(file).notes;
}

// The text a block is rendered from, with what the steps need to know of it.
function blockFile(source: BlockSource): VFile {
  const before = source.before === "" ? "" : `${source.before}\n\n`;
  const value = `${before}${source.text}${source.after === "" ? "" : `\n\n${source.after}`}`;
  const data: BlockData = {
    from: before.length,
    to: before.length + source.text.length,
    lineShift: countLineBreaks(before),
    headings: [],
    silent: false,
    calls: [],
    notes: null,
    openEnd: false,
    probed: false,
  };
  return new VFile({ value, data: data as unknown as VFile["data"] });
}

/**
 * The identifiers of the footnotes `text` defines, wherever in it (inside lists and quotes
 * too). A footnote call anywhere in the document is a call only if one of its blocks defines it.
 */
export function definedFootnotes(text: string): string[] {
  if (!text.includes("[^") || !text.includes("]:")) return [];
  const identifiers = new Set<string>();
  const pending: MdastNodes[] = [processor.parse(text)];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.type === "footnoteDefinition") identifiers.add(node.identifier.toUpperCase());
    if ("children" in node) pending.push(...node.children);
  }
  return [...identifiers];
}

/** One block's notes, and the document line the block starts on. */
export interface PlacedNotes {
  notes: BlockNotes;
  line: number;
}

/** The last block of a document, when HTML it leaves open takes in the footnote section. */
export interface OpenEnd {
  source: BlockSource;
  line: number;
}

/**
 * The page's footnote section, as the whole document's rendering ends: `calls` are the
 * identifiers of every footnote call outside notes before it, in document order, and `notes`
 * the notes of every block that has some, in order. Task boxes count their lines from the
 * document's start. With `end`, the last block and the section after it, rendered as one:
 * its task boxes count their lines from that block's first line.
 */
export function renderFootnoteSection(calls: string[], notes: PlacedNotes[], end?: OpenEnd): RenderedBlock {
  // The calls come first, so that the section numbers the notes and their back references as
  // the document does; the paragraph that holds them is left out of the result.
  const children: MdastRoot["children"] = [
    { type: "paragraph", children: calls.map((identifier) => ({ type: "footnoteReference", identifier, label: identifier })) },
  ];
  const file = end ? blockFile(end.source) : new VFile({ data: blockFile({ before: "", text: "", after: "" }).data });
  const data = blockData(file);
  // Lines as the steps count them: those of the last block's own text, less what is put before it.
  const base = end ? end.line - data.lineShift : 1;
  for (const { notes: block, line } of notes) {
    children.push(...block.definitions);
    children.push(...(block.hasTasks ? movedDown(block.notes, line - base) : block.notes));
  }
  if (end) children.push(...(notesReader.runSync(notesReader.parse(file), file) as MdastRoot).children);
  const tree = sectionProcessor.runSync({ type: "root", children }, file) as HastRoot;
  const hasTasks = finishTree(tree);
  return { tree: packTree(tree), headings: data.headings, hasTasks: end !== undefined && hasTasks, silent: tree.children.length === 0 };
}

// Copies of `notes` whose lines are `lines` further down.
function movedDown(notes: FootnoteDefinition[], lines: number): FootnoteDefinition[] {
  const copies = structuredClone(notes);
  const pending: MdastNodes[] = [...copies];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.position) {
      node.position.start.line += lines;
      node.position.end.line += lines;
    }
    if ("children" in node) pending.push(...node.children);
  }
  return copies;
}

/**
 * Leaves out what the paragraph of calls that starts the section's source renders to, and
 * marks the calls of a last block rendered with the section as numbered already.
 */
function dropCallParagraph() {
  return (tree: HastRoot): undefined => {
    tree.children.splice(0, tree.children[1]?.type === "text" ? 2 : 1);
    walk(tree, (node) => {
      if (node.type === "element") delete node.properties[CALL_INDEX];
    });
  };
}

/**
 * Readies a rendered tree for conversion to page elements, in place: raw HTML left over becomes
 * text, link and image targets pass the default URL filter, and source positions go (they are
 * not needed and would double the size of what is kept). Reports whether the tree holds task
 * boxes with a source line.
 */
export function finishTree(tree: HastRoot): boolean {
  let hasTasks = false;
  walk(tree, (node, parent, index) => {
    delete node.position;
    if (node.type === "raw" && parent) {
      parent.children[index] = { type: "text", value: node.value };
      return;
    }
    if (node.type !== "element") return;
    if (node.tagName === "input" && node.properties.dataLine !== undefined) hasTasks = true;
    for (const key in urlAttributes) {
      if (!Object.hasOwn(urlAttributes, key) || !Object.hasOwn(node.properties, key)) continue;
      const test = urlAttributes[key];
      if (test === null || test.includes(node.tagName)) {
        node.properties[key] = defaultUrlTransform(String(node.properties[key] || ""));
      }
    }
  });
  return hasTasks;
}

type Parent = { children: Array<HastContent | ElementContent> };
type Node = HastRoot | HastContent | ElementContent;

// Depth first, in document order, with an explicit stack: trees of deeply nested documents
// would exhaust the call stack.
function walk(tree: HastRoot, visit: (node: Node, parent: Parent | null, index: number) => void): void {
  const pending: Array<[Node, Parent | null, number]> = [[tree, null, 0]];
  while (pending.length > 0) {
    const [node, parent, index] = pending.pop()!;
    visit(node, parent, index);
    if ("children" in node) {
      for (let i = node.children.length - 1; i >= 0; i--) pending.push([node.children[i], node, i]);
    }
  }
}

const SAFE_SCHEME = /^(https?|ircs?|mailto|xmpp)$/i;

/**
 * The rendering's URL filter: a target without a scheme (relative, absolute path, fragment) or
 * with a scheme of the safe list stays; any other target becomes empty.
 */
export function defaultUrlTransform(value: string): string {
  const colon = value.indexOf(":");
  const question = value.indexOf("?");
  const hash = value.indexOf("#");
  const slash = value.indexOf("/");
  if (
    colon === -1 ||
    (slash !== -1 && colon > slash) ||
    (question !== -1 && colon > question) ||
    (hash !== -1 && colon > hash) ||
    SAFE_SCHEME.test(value.slice(0, colon))
  ) {
    return value;
  }
  return "";
}
