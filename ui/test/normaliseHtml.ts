import type { Root, RootContent } from "hast";
import { fromHtml } from "hast-util-from-html";
import { find, html as htmlSchema } from "property-information";

// HTML written out in one form, so that markup a browser reads alike compares equal: elements as
// the HTML parser builds them, attributes in order, class lists and character references in one
// form, empty elements without a closing slash, and white space collapsed except inside `pre`,
// and dropped next to block tags and at either end.

const BLOCK_TAGS = new Set(
  (
    "article header aside hgroup blockquote hr iframe body li map button object canvas ol caption " +
    "output col p colgroup pre dd progress div section dl table td dt tbody embed textarea " +
    "fieldset tfoot figcaption th figure thead footer tr form ul h1 h2 h3 h4 h5 h6 video script style"
  ).split(" "),
);
const VOID_TAGS = new Set("area base br col embed hr img input link meta param source track wbr".split(" "));

/** `html`, a fragment, in the one form described above. */
export function normaliseHtml(html: string): string {
  return normaliseTree(fromHtml(html.trim(), { fragment: true }));
}

/** A parsed fragment in the form {@link normaliseHtml} writes. */
export function normaliseTree(tree: Root): string {
  const out: Writer = { text: "", last: null, lastBlock: false };
  for (const node of tree.children) write(node, out, false);
  return out.text.trim();
}

interface Writer {
  text: string;
  /** What was written last: a block tag's edge lets the white space next to it go. */
  last: "start" | "end" | "text" | "br" | null;
  lastBlock: boolean;
}

function write(node: RootContent, out: Writer, inPre: boolean): void {
  if (node.type === "text") {
    let data = node.value;
    if (out.last === "br") data = data.replace(/^\n+/, "");
    if (!inPre) {
      data = data.replace(/\s+/g, " ");
      if (out.lastBlock && out.last === "start") data = data.trimStart();
      else if (out.lastBlock && out.last === "end") data = data.trim();
    }
    out.text += escapeText(data);
    out.last = "text";
    out.lastBlock = false;
    return;
  }
  if (node.type === "comment") {
    out.text += `<!--${node.value}-->`;
    out.last = "text";
    out.lastBlock = false;
    return;
  }
  if (node.type !== "element") return;
  const tag = node.tagName;
  const block = BLOCK_TAGS.has(tag);
  if (block) out.text = out.text.trimEnd();
  out.text += `<${tag}${attributesOf(node.properties)}>`;
  out.last = tag === "br" ? "br" : "start";
  out.lastBlock = block;
  if (VOID_TAGS.has(tag)) return;
  const pre = inPre || tag === "pre";
  const children = tag === "template" && node.content ? node.content.children : node.children;
  for (const child of children) write(child, out, pre);
  if (block && !pre) out.text = out.text.trimEnd();
  out.text += `</${tag}>`;
  out.last = "end";
  out.lastBlock = block;
}

function attributesOf(properties: Record<string, unknown>): string {
  const attributes: Array<[string, string]> = [];
  for (const [key, value] of Object.entries(properties)) {
    if (value === null || value === undefined || value === false) continue;
    const info = find(htmlSchema, key);
    let text = Array.isArray(value) ? value.join(info.commaSeparated ? "," : " ") : value === true ? "" : String(value);
    if (info.attribute === "href" || info.attribute === "src") text = normaliseUrl(text);
    attributes.push([info.attribute, text]);
  }
  attributes.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return attributes.map(([name, value]) => ` ${name}="${escapeAttribute(value)}"`).join("");
}

// Percent-encoding in one form: what is encoded is decoded, then all but a few safe characters
// are encoded.
function normaliseUrl(url: string): string {
  const decoded = url.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
  return encodeURIComponent(decoded).replace(/%2F/g, "/");
}

function escapeText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function escapeAttribute(text: string): string {
  return escapeText(text).replace(/"/g, "&quot;");
}
