import type { ElementContent, Root as HastRoot, RootContent as HastContent } from "hast";
import { headingRank } from "hast-util-heading-rank";
import { toString as textOf } from "hast-util-to-string";
import { urlAttributes } from "html-url-attributes";
import type { Root as MdastRoot } from "mdast";
import rehypeSlug from "rehype-slug";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified, type PluggableList } from "unified";
import { VFile } from "vfile";
import { countLineBreaks } from "../lineBreaks";
import { createRenderChain, stampTaskLines, type RenderChain } from "../renderChain";
import { HEADING_ID_MARK, type RenderedBlock } from "./protocol";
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
}

function blockData(file: VFile): BlockData {
  return file.data as unknown as BlockData;
}

const SILENT = new Set(["definition", "yaml", "toml"]);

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

const processor = createChainProcessor(chain, { markdown: [keepOwnSource], html: rehypeSteps });

/**
 * Renders one block through the preview's rendering chain, with the definitions it may refer
 * to around it. Throws what the chain throws (a document too deep for it, for instance).
 */
export function renderBlock(source: BlockSource): RenderedBlock {
  const before = source.before === "" ? "" : `${source.before}\n\n`;
  const value = `${before}${source.text}${source.after === "" ? "" : `\n\n${source.after}`}`;
  const data: BlockData = {
    from: before.length,
    to: before.length + source.text.length,
    lineShift: countLineBreaks(before),
    headings: [],
    silent: false,
  };
  const file = new VFile({ value, data: data as unknown as VFile["data"] });
  const tree = processor.runSync(processor.parse(file), file) as HastRoot;
  const hasTasks = finishTree(tree);
  return { tree: packTree(tree), headings: data.headings, hasTasks, silent: data.silent };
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
