import type { Definition, Nodes as MdastNodes } from "mdast";
import { normalizeIdentifier } from "micromark-util-normalize-identifier";
import { previewChain } from "../renderChain";
import { createChainProcessor } from "./renderBlock";

/** A link reference definition of a block, as other blocks are given it. */
export interface BlockDefinition {
  /** The label as references match it (see {@link referenceLabel}). */
  label: string;
  /**
   * The definition written out on one line at the start of a paragraph, defining what the
   * block's own definition defines, wherever in the block that one sits.
   */
  source: string;
}

// Only the parser of the chain is used: it finds definitions in any container, after any line,
// exactly where the whole document's rendering finds them.
const parser = createChainProcessor(previewChain);

/**
 * The link reference definitions of a block's source, in order: every one the rendering chain's
 * parser finds, in block quotes and list items too.
 */
export function definitionsIn(text: string): BlockDefinition[] {
  // Every definition has its label's closing bracket right before a colon; most blocks have no
  // such pair and need no parse.
  if (!text.includes("]:")) return [];
  const found: BlockDefinition[] = [];
  // An explicit stack: deeply nested documents must not exhaust the call stack.
  const pending: MdastNodes[] = [parser.parse(text)];
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.type === "definition") found.push({ label: referenceLabel(node.identifier), source: definitionSource(node) });
    if ("children" in node) for (let i = node.children.length - 1; i >= 0; i--) pending.push(node.children[i]);
  }
  return found;
}

/** How references and definitions match labels: white space collapsed, Unicode case folded. */
export function referenceLabel(label: string): string {
  return normalizeIdentifier(label);
}

const REFERENCE = /\[((?:[^[\]\\]|\\[\s\S]){1,4000})\]/g;
// A bracketed text followed by a colon at the start of a line, or after the markers of the
// containers the line is in (block quotes, list items, footnotes): where every definition begins.
const DEFINITION_START =
  /(?<=^(?:[ \t]*(?:>|(?:[-+*]|\d{1,9}[.)])(?=[ \t])|\[\^[^\]\s]+\]:))*[ \t]*)\[((?:[^[\]\\]|\\[\s\S]){1,4000})\]:/gm;
// Block quote markers at the start of a line, which are no part of a label that goes on there.
const QUOTE_MARKERS = /\n(?:[ \t]*>)+/g;

/**
 * Every label a block's source may refer to: each bracketed text, as a label. More than the
 * references the block holds (a bracketed text inside code, say) but never fewer, so a block is
 * given every definition it uses.
 */
export function referencesIn(text: string): Set<string> {
  return labelsOf(text, REFERENCE);
}

/**
 * Every label a block's source may define, found without parsing it: more than
 * {@link definitionsIn} finds (a line of code that looks like a definition, say) but never fewer.
 */
export function mayDefine(text: string): Set<string> {
  return text.includes("]:") ? labelsOf(text, DEFINITION_START, FOOTNOTE_LABEL) : new Set();
}

// The label of a footnote's definition: wherever a link's definition could start, the parser
// reads `[^label]:` as a footnote's instead, so it defines no link. Blocks of notes are then not
// parsed for definitions they cannot hold.
const FOOTNOTE_LABEL = /^\^[^ \t\r\n]{1,998}$/;

function labelsOf(text: string, bracketed: RegExp, skipped?: RegExp): Set<string> {
  const labels = new Set<string>();
  if (!text.includes("]")) return labels;
  for (const match of text.matchAll(bracketed)) {
    const label = match[1];
    if (skipped?.test(label)) continue;
    labels.add(referenceLabel(label));
    if (label.includes("\n")) labels.add(referenceLabel(label.replace(QUOTE_MARKERS, "\n")));
  }
  return labels;
}

// Every ASCII punctuation character may be escaped in a destination and a title, and is then
// taken as it is; line breaks are written as character references to keep the definition on
// one line.
function literal(value: string): string {
  return value.replace(/[!-/:-@[-`{-~]/g, "\\$&").replace(/[\r\n]/g, (end) => `&#${end.charCodeAt(0)};`);
}

// The label is written as its identifier: the source as written (escapes and references left as
// they are), its white space collapsed and its case folded, which matches what the source matches.
function definitionSource(node: Definition): string {
  const label = node.identifier;
  const title = node.title === null || node.title === undefined ? "" : ` "${literal(node.title)}"`;
  return `[${label}]: <${literal(node.url)}>${title}`;
}
