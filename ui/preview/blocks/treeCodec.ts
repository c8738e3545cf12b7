import type { ElementContent, Properties, Root, RootContent } from "hast";

// A page keeps the tree of every block of its document, drawn or not, so the form it keeps
// them in decides much of a long document's memory. Plain hast JSON spends most of its length on
// "type", "tagName", "properties" and "children", and a single character outside Latin-1 makes
// the engine store the whole string with two bytes a character. The packed form writes an
// element as [tagName, properties or 0, ...children] and a text as its string, and escapes every
// character above U+00FF, so that the string stays one byte a character: about a fifth of the
// memory of the hast JSON.

type Packed = string | [string, Properties | 0, ...Packed[]];

/** Writes a tree in the packed form; comments and other nodes a page does not draw are left out. */
export function packTree(tree: Root): string {
  return latin1Json(tree.children.map(packNode).filter((node) => node !== null));
}

/** Reads a tree written by {@link packTree}. */
export function unpackTree(packed: string): Root {
  const children = JSON.parse(packed) as Packed[];
  return { type: "root", children: children.map(unpackNode) };
}

/** Whether a packed tree holds an element with the id `id`. */
export function packedHasId(packed: string, id: string): boolean {
  return packed.includes(`"id":${latin1Json(id)}`);
}

function packNode(node: RootContent | ElementContent): Packed | null {
  if (node.type === "text") return node.value;
  if (node.type !== "element") return null;
  const children = node.children.map(packNode).filter((child) => child !== null);
  const properties = Object.keys(node.properties).length > 0 ? node.properties : 0;
  return [node.tagName, properties, ...children];
}

function unpackNode(packed: Packed): ElementContent {
  if (typeof packed === "string") return { type: "text", value: packed };
  const [tagName, properties, ...children] = packed;
  return { type: "element", tagName, properties: properties === 0 ? {} : properties, children: children.map(unpackNode) };
}

const WIDE = /[\u0100-\uffff]/g;

function latin1Json(value: unknown): string {
  return JSON.stringify(value).replace(WIDE, (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, "0")}`);
}
