import type { ElementContent, Properties, Root } from "hast";
import { withCallNumbers, type PlacedCall } from "./PageBlocks";
import { FOOTNOTE_CALL_MARK, HEADING_ID_MARK } from "./protocol";
import { unpackTree } from "./treeCodec";

// A long page draws only the blocks near the view, with empty spaces standing for the others. A
// selection that reaches over such a space would copy nothing of the blocks it stands for; the
// copy puts their renderings in its place, so what lands on the clipboard is what the person
// selected, drawn or not.

/** The attribute of a space that stands for blocks: "from-to", the indices of those blocks. */
export const SPACE_BLOCKS_ATTRIBUTE = "data-blocks";

/** Writes the attribute value of a space standing for the blocks from `from` up to `to`. */
export function spaceBlocks(from: number, to: number): string {
  return `${from}-${to}`;
}

/** What a copy puts on the clipboard. */
export interface CopiedContent {
  html: string;
  text: string;
}

/**
 * What a block a space stands for puts into a copy: its packed tree with the numbers its place
 * gives its footnote calls, or, while it is not rendered, its Markdown source as a paragraph of
 * text; null for a block that draws nothing.
 */
export type SpaceContent = { tree: string; calls?: readonly PlacedCall[] } | { source: string } | null;

/**
 * The content of `range` with every space it holds replaced by the blocks the space stands for,
 * as `contentOf(index)` gives them. Null when the range holds no space: the engine's own copy
 * is then exact.
 */
export function copiedContent(range: Range, contentOf: (index: number) => SpaceContent): CopiedContent | null {
  const fragment = range.cloneContents();
  const spaces = [...fragment.querySelectorAll<HTMLElement>(`[${SPACE_BLOCKS_ATTRIBUTE}]`)];
  if (spaces.length === 0) return null;
  const doc = range.startContainer.ownerDocument ?? document;
  for (const space of spaces) {
    const [from, to] = (space.getAttribute(SPACE_BLOCKS_ATTRIBUTE) ?? "").split("-").map(Number);
    const filled = doc.createDocumentFragment();
    for (let index = from; index < to; index++) {
      const content = contentOf(index);
      if (content === null) continue;
      if ("tree" in content) {
        filled.append(domOf(unpackTree(content.tree), doc, content.calls));
      } else {
        const paragraph = doc.createElement("p");
        paragraph.style.whiteSpace = "pre-wrap";
        paragraph.textContent = content.source;
        filled.append(paragraph);
      }
    }
    space.replaceWith(filled);
  }
  // The text as the engine lays it out (line breaks between paragraphs, list items, cells), so
  // it is read from an element in the page, out of sight, for the moment of the copy.
  const holder = doc.createElement("div");
  holder.style.cssText = "position:fixed;left:-100000px;top:0;width:800px;white-space:normal";
  holder.append(fragment);
  doc.body.append(holder);
  try {
    return { html: holder.innerHTML, text: holder.innerText ?? holder.textContent ?? "" };
  } finally {
    holder.remove();
  }
}

/** The elements of a hast tree, built in `doc`, its footnote calls numbered as `calls` say. */
export function domOf(tree: Root, doc: Document, calls: readonly PlacedCall[] = []): DocumentFragment {
  const fragment = doc.createDocumentFragment();
  for (const child of tree.children) {
    const node = nodeOf(child as ElementContent, doc, calls);
    if (node) fragment.append(node);
  }
  return fragment;
}

function nodeOf(node: ElementContent, doc: Document, calls: readonly PlacedCall[]): Node | null {
  if (node.type === "text") return doc.createTextNode(withCallNumbers(node.value, calls));
  if (node.type !== "element") return null;
  const element = doc.createElement(node.tagName);
  setAttributes(element, node.properties);
  for (const child of node.children) {
    const built = nodeOf(child, doc, calls);
    if (built) element.append(built);
  }
  return element;
}

// Property names of hast that are not the attribute's name in lower case.
const ATTRIBUTE_NAMES: Record<string, string> = { className: "class", htmlFor: "for", acceptCharset: "accept-charset", httpEquiv: "http-equiv" };

function setAttributes(element: Element, properties: Properties): void {
  for (const [name, value] of Object.entries(properties)) {
    if (value === null || value === undefined || value === false) continue;
    // Ids of headings and calls still to be numbered mean nothing outside the page.
    if (name === "id" && typeof value === "string" && (value.includes(HEADING_ID_MARK) || value.includes(FOOTNOTE_CALL_MARK))) continue;
    const attribute =
      ATTRIBUTE_NAMES[name] ??
      (/^(data|aria)[A-Z]/.test(name) ? name.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`) : name.toLowerCase());
    const text = value === true ? "" : Array.isArray(value) ? value.join(name === "className" ? " " : ",") : String(value);
    try {
      element.setAttribute(attribute, text);
    } catch {
      // A name no attribute can have is left out.
    }
  }
}
