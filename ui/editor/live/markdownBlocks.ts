// A Markdown text as its top-level blocks, read with the preview's own parser settings, and what
// each block means once rendered, so that two writings of the same content can be recognised.
import type { Definition, Nodes, Root, RootContent } from "mdast";
import remarkParse from "remark-parse";
import { unified } from "unified";
import { previewChain } from "../../preview/renderChain";

const parser = unified()
  .use(remarkParse)
  .use(previewChain.remarkPlugins ?? [])
  .freeze();

/** One top-level block: where its source starts and ends, and its syntax tree. */
export interface MarkdownBlock {
  start: number;
  end: number;
  node: RootContent;
}

/** A text cut into its top-level blocks. */
export interface MarkdownBlocks {
  text: string;
  blocks: MarkdownBlock[];
  /** The link reference definitions of the whole text, by identifier; the first one counts. */
  definitions: ReadonlyMap<string, Definition>;
}

/** Parses `text` as the preview does and lists its top-level blocks with their source ranges. */
export function parseBlocks(text: string): MarkdownBlocks {
  const root = parser.parse(text) as Root;
  const blocks: MarkdownBlock[] = [];
  for (const node of root.children) {
    const start = node.position?.start.offset;
    const end = node.position?.end.offset;
    if (start !== undefined && end !== undefined) blocks.push({ start, end, node });
  }
  return { text, blocks, definitions: collectDefinitions(root) };
}

/** The source text of block `index`. */
export function blockSource(parsed: MarkdownBlocks, index: number): string {
  const block = parsed.blocks[index]!;
  return parsed.text.slice(block.start, block.end);
}

function collectDefinitions(root: Root): Map<string, Definition> {
  const found = new Map<string, Definition>();
  // An explicit stack: very deep nesting must not exhaust the call stack.
  const pending: Nodes[] = [root];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.type === "definition" && !found.has(node.identifier)) found.set(node.identifier, node);
    // Definitions inside containers count for the whole text; they are rare, so order among
    // nested duplicates is not worth tracking.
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
