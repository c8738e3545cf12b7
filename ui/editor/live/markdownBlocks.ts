// A Markdown text as its top-level blocks, read with the preview's own parser settings, and what
// each block means once rendered, so that two writings of the same content can be recognised.
// The texts read here are what the live editor holds: a document's body, its front matter set
// aside, and the editor's writings of it. None of them opens a document, so none has front
// matter: a body that starts like front matter follows the real one, and reads as Markdown.
import type { Definition, Nodes, Root, RootContent } from "mdast";
import remarkParse from "remark-parse";
import { unified, type PluggableList } from "unified";
import { remarkFrontMatter } from "../../preview/frontMatterSyntax";
import { previewChain } from "../../preview/renderChain";
import { commonEnds } from "../commonEnds";

const chainPlugins: PluggableList = previewChain.remarkPlugins ?? [];
const parser = unified()
  .use(remarkParse)
  .use(chainPlugins.filter((plugin) => (Array.isArray(plugin) ? plugin[0] : plugin) !== remarkFrontMatter))
  .freeze();

/** One top-level block: where its source starts and ends, and its syntax tree. */
export interface MarkdownBlock {
  start: number;
  end: number;
  node: RootContent;
}

/** A text cut into its top-level blocks. */
export interface MarkdownBlocks {
  readonly text: string;
  readonly blocks: readonly MarkdownBlock[];
  /** The link reference definitions of the whole text, by identifier; the first one counts. */
  readonly definitions: ReadonlyMap<string, Definition>;
}

/** Parses `text` as the preview does and lists its top-level blocks with their source ranges. */
export function parseBlocks(text: string): MarkdownBlocks {
  return blocksOf(text, topLevelBlocks(text, 0));
}

/**
 * The blocks of `text`, which is `previous.text` after an edit, parsing only around the edit: a
 * window of whole blocks from before the changed stretch to after it. The window's first and last
 * blocks are unchanged ones that must come out of its parse exactly as they were, which shows the
 * parse agrees with one of the whole text there (a line can join the paragraph before it, or an
 * opened fence swallow everything after it); otherwise the window grows, and in the end the whole
 * text is parsed. Blocks outside the window are taken over, moved by the change in length.
 */
export function reparseBlocks(previous: MarkdownBlocks, text: string): MarkdownBlocks {
  const old = previous.text;
  const blocks = previous.blocks;
  if (old === text) return previous;
  const { prefix, suffix } = commonEnds(old, text);
  const changeEnd = old.length - suffix;
  const shift = text.length - old.length;
  const changed = firstBlockEndingAtOrAfter(blocks, prefix);
  let unchanged = changed;
  while (unchanged < blocks.length && blocks[unchanged]!.start <= changeEnd) unchanged++;
  for (let margin = 1; margin <= MAX_MARGIN; margin *= 2) {
    const first = Math.max(0, changed - margin);
    const anchor = unchanged + margin - 1;
    const windowStart = first === 0 ? 0 : blocks[first]!.start;
    const windowEnd = anchor < blocks.length ? blocks[anchor]!.end + shift : text.length;
    const window = topLevelBlocks(text.slice(windowStart, windowEnd), windowStart);
    const head = window[0];
    const tail = window[window.length - 1];
    const headAgrees = first === 0 || (head?.start === blocks[first]!.start && head.end === blocks[first]!.end);
    const tailAgrees = anchor >= blocks.length || (tail?.start === blocks[anchor]!.start + shift && tail.end === windowEnd);
    if (headAgrees && tailAgrees) {
      const moved = blocks.slice(anchor + 1).map((block) => ({ ...block, start: block.start + shift, end: block.end + shift }));
      return blocksOf(text, [...blocks.slice(0, first), ...window, ...moved]);
    }
  }
  return parseBlocks(text);
}

/** How many blocks at most the window reaches beyond the change on each side. */
const MAX_MARGIN = 8;

/** The index of the first block that ends at or after `offset` (the block count if none does). */
function firstBlockEndingAtOrAfter(blocks: readonly MarkdownBlock[], offset: number): number {
  let low = 0;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (blocks[middle]!.end < offset) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The top-level blocks of `text`, their ranges moved by `offset`. */
function topLevelBlocks(text: string, offset: number): MarkdownBlock[] {
  const root = parser.parse(text) as Root;
  // The parser drops a byte order mark before counting.
  const from = offset + (text.charCodeAt(0) === 0xfeff ? 1 : 0);
  const blocks: MarkdownBlock[] = [];
  for (const node of root.children) {
    const start = node.position?.start.offset;
    const end = node.position?.end.offset;
    if (start !== undefined && end !== undefined) blocks.push({ start: start + from, end: end + from, node });
  }
  return blocks;
}

/** The blocks as one record; the definitions are gathered only when asked for. */
function blocksOf(text: string, blocks: MarkdownBlock[]): MarkdownBlocks {
  let definitions: Map<string, Definition> | undefined;
  return {
    text,
    blocks,
    get definitions() {
      definitions ??= collectDefinitions(blocks.map((block) => block.node));
      return definitions;
    },
  };
}

/** The source text of block `index`. */
export function blockSource(parsed: MarkdownBlocks, index: number): string {
  const block = parsed.blocks[index]!;
  return parsed.text.slice(block.start, block.end);
}

function collectDefinitions(nodes: readonly Nodes[]): Map<string, Definition> {
  const found = new Map<string, Definition>();
  // An explicit stack: very deep nesting must not exhaust the call stack.
  const pending: Nodes[] = [...nodes].reverse();
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.type === "definition" && !found.has(node.identifier)) found.set(node.identifier, node);
    if ("children" in node) for (let i = node.children.length - 1; i >= 0; i--) pending.push(node.children[i]!);
  }
  return found;
}

// Fields that change the source but not what the preview shows: where a node stands, a fence's
// words after the language, the spelling of a reference label, the form of a reference.
const UNSEEN_FIELDS = new Set(["position", "meta", "label", "referenceType"]);

/**
 * A string that is equal for two blocks exactly when they render alike as far as the syntax tree
 * tells: reference links and images count as the inline links and images they resolve to
 * through `definitions`, and list markers, emphasis markers, escapes and fence details beyond
 * the language do not count.
 */
export function meaningOf(node: RootContent, definitions: ReadonlyMap<string, Definition>): string {
  return canonical(node, definitions);
}

/** The value as JSON with sorted keys, unseen and empty (null) fields left out, references resolved. */
function canonical(value: unknown, definitions: ReadonlyMap<string, Definition>): string {
  if (Array.isArray(value)) return `[${value.map((item) => canonical(item, definitions)).join(",")}]`;
  if (typeof value !== "object" || value === null) return JSON.stringify(value) ?? "null";
  const record = resolved(value as Record<string, unknown>, definitions);
  const fields = Object.keys(record)
    .filter((key) => !UNSEEN_FIELDS.has(key) && record[key] != null)
    .sort()
    .map((key) => `${JSON.stringify(key)}:${canonical(record[key], definitions)}`);
  return `{${fields.join(",")}}`;
}

function resolved(node: Record<string, unknown>, definitions: ReadonlyMap<string, Definition>): Record<string, unknown> {
  if (node.type !== "linkReference" && node.type !== "imageReference") return node;
  const target = definitions.get(node.identifier as string);
  if (!target) return node;
  const title = target.title ?? null;
  return node.type === "linkReference"
    ? { type: "link", url: target.url, title, children: node.children }
    : { type: "image", url: target.url, title, alt: node.alt ?? null };
}
