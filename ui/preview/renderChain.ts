import type { Element, Root, RootContent } from "hast";
import { common } from "lowlight";
import type { Options as MarkdownOptions } from "react-markdown";
import rehypeHighlight from "rehype-highlight";
import rehypeKatex from "rehype-katex";
import rehypeRaw from "rehype-raw";
import rehypeSanitize, { defaultSchema, type Options as SanitizeSchema } from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import type { PluggableList } from "unified";
import { remarkFrontMatter } from "./frontMatterSyntax";

/** The MathML elements KaTeX writes, kept by the sanitising step. */
export const MATHML_TAG_NAMES: readonly string[] = Object.freeze([
  "math", "semantics", "annotation", "annotation-xml", "mrow", "mi", "mo", "mn", "ms", "mtext",
  "mspace", "msup", "msub", "msubsup", "mfrac", "msqrt", "mroot", "mstyle", "munder", "mover",
  "munderover", "mtable", "mtr", "mtd", "mlabeledtr", "mpadded", "mphantom", "menclose", "mfenced",
  "mmultiscripts", "mprescripts", "none",
]);

/** The MathML attributes (as hast property names) kept on every element. */
export const MATHML_ATTRIBUTES: readonly string[] = Object.freeze([
  "display", "mathvariant", "stretchy", "accent", "accentunder", "columnalign", "rowalign",
  "columnspacing", "rowspacing", "open", "close", "separators", "notation", "scriptlevel",
  "displaystyle", "xmlns", "encoding", "width", "height", "depth", "lspace", "rspace", "voffset",
  "fence", "form", "largeop", "movablelimits", "symmetric", "mathsize", "mathcolor",
  "mathbackground", "linethickness",
]);

const baseAttributes = defaultSchema.attributes ?? {};

/**
 * The sanitising schema: the GitHub-derived default (safe tags only, scripts stripped, link and
 * image schemes restricted, ids and names prefixed "user-content-", inputs forced to disabled
 * checkboxes) widened just enough for what the chain itself produces: KaTeX's MathML, the
 * highlighter's token classes, task boxes with their source line, and class and style on any
 * element so raw HTML keeps its look.
 */
export const sanitizeSchema: SanitizeSchema = Object.freeze({
  ...defaultSchema,
  tagNames: [...(defaultSchema.tagNames ?? []), ...MATHML_TAG_NAMES],
  attributes: {
    ...baseAttributes,
    "*": [
      ...(baseAttributes["*"] ?? []),
      "id",
      "className",
      "style",
      "ariaHidden",
      ...MATHML_ATTRIBUTES,
    ],
    // The base rule (only "language-…" classes) comes first and therefore decides for `code`.
    code: [...(baseAttributes.code ?? []), "className"],
    span: [...(baseAttributes.span ?? []), "className"],
    input: [...(baseAttributes.input ?? []), "checked", "disabled", "type", "dataLine"],
  },
});

/**
 * Rehype step that writes `dataLine` (the 1-based source line) on every checkbox `input`. The
 * box the task-list conversion inserts has no position of its own, so it takes the line of the
 * nearest positioned ancestor: the list item it ticks.
 */
export function stampTaskLines() {
  return (tree: Root): undefined => {
    const pending: Array<{ node: Root | RootContent; line: number | undefined }> = [
      { node: tree, line: undefined },
    ];
    // An explicit stack: documents with very deep nesting must not exhaust the call stack.
    while (pending.length > 0) {
      const { node, line: inherited } = pending.pop()!;
      // Nodes that rehype-raw re-created can carry a position without a start.
      const line = node.position?.start?.line ?? inherited;
      if (isCheckbox(node) && line !== undefined) node.properties.dataLine = line;
      if ("children" in node) {
        for (const child of node.children) pending.push({ node: child, line });
      }
    }
  };
}

function isCheckbox(node: Root | RootContent): node is Element {
  return node.type === "element" && node.tagName === "input" && node.properties.type === "checkbox";
}

/**
 * Rehype step, run before raw HTML is parsed, that keeps the line break starting the code of a
 * `pre` element. The HTML parser drops a line break right after `<pre>`; the raw step hands it
 * the elements of the tree as tags without the tokenizer, whose next tag would cancel that, so a
 * code block whose first line is blank lost that line. An empty comment before the code's text
 * cancels it instead; the sanitising step removes the comment.
 */
export function keepLeadingLineBreaks() {
  return (tree: Root): undefined => {
    const pending: Array<Root | RootContent> = [tree];
    while (pending.length > 0) {
      const node = pending.pop()!;
      if (node.type === "element" && node.tagName === "pre") {
        const code = node.children[0];
        const text = code?.type === "element" ? code.children[0] : undefined;
        if (code?.type === "element" && text?.type === "text" && /^\r?\n/.test(text.value)) {
          code.children.unshift({ type: "comment", value: "" });
        }
      } else if ("children" in node) {
        pending.push(...node.children);
      }
    }
  };
}

// react-markdown assembles a new processor for every rendering, and the highlighter's set-up
// registers all its grammars; made once here, its transform serves every rendering. No language
// detection: an unlabelled block stays plain.
const highlightTransform = rehypeHighlight({ languages: common, detect: false });

function highlightCode() {
  return highlightTransform;
}

/** The plugin lists that configure react-markdown; spread them onto its element. */
export type RenderChain = Readonly<
  Required<Pick<MarkdownOptions, "remarkPlugins" | "rehypePlugins" | "remarkRehypeOptions">>
>;

/** Which form of the chain to build. */
export interface RenderChainOptions {
  /**
   * Stamp task boxes with their source line, so a click can edit the text. Only the preview
   * wants this; exported pages are not interactive.
   */
  taskLines: boolean;
}

/**
 * Builds the one Markdown-to-HTML configuration: GitHub-flavoured Markdown, TeX math, front
 * matter hidden, raw HTML mixed in, heading ids, math as MathML, coloured code and finally the
 * sanitising step. Build it once per consumer; the lists are frozen.
 */
export function createRenderChain({ taskLines }: RenderChainOptions): RenderChain {
  const remarkPlugins: PluggableList = [remarkGfm, remarkMath, remarkFrontMatter];
  const rehypePlugins: PluggableList = [
    keepLeadingLineBreaks,
    rehypeRaw,
    rehypeSlug,
    ...(taskLines ? [stampTaskLines] : []),
    [rehypeKatex, { output: "mathml" }],
    highlightCode,
    [rehypeSanitize, sanitizeSchema],
  ];
  return Object.freeze({
    remarkPlugins: Object.freeze(remarkPlugins) as PluggableList,
    rehypePlugins: Object.freeze(rehypePlugins) as PluggableList,
    // Raw HTML reaches the tree as raw nodes; rehype-raw parses them and the sanitiser checks them.
    remarkRehypeOptions: Object.freeze({ allowDangerousHtml: true }),
  });
}

/** The preview's chain: task boxes carry their source line. */
export const previewChain: RenderChain = createRenderChain({ taskLines: true });

/** The chain for exported and printed pages: the same steps without task-line stamps. */
export const exportChain: RenderChain = createRenderChain({ taskLines: false });
