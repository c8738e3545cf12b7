import { ExternalHyperlink, ImageRun, ShadingType, TextRun, UnderlineType, type ParagraphChild } from "docx";
import type { PhrasingContent, RootContent } from "mdast";
import { embeddedSize, type LoadedImage } from "./pictures";
import { CODE_SHADING, HYPERLINK_COLOUR, MONOSPACE_FONT } from "./wordStyle";

/** The formatting a run inherits from the nodes around it. */
export interface RunStyle {
  bold?: boolean;
  italics?: boolean;
  strike?: boolean;
  link?: boolean;
}

/** The pictures of one conversion, by their URL; a picture that failed to load has no entry. */
export type ImageCache = ReadonlyMap<string, LoadedImage>;

type InlineNode = PhrasingContent | RootContent;

function textRun(value: string, style: RunStyle): TextRun {
  return new TextRun({
    text: value,
    bold: style.bold,
    italics: style.italics,
    strike: style.strike,
    ...(style.link ? { underline: { type: UnderlineType.SINGLE }, color: HYPERLINK_COLOUR } : {}),
  });
}

/** Runs of inline code stay upright and plain whatever surrounds them. */
export function codeRun(value: string): TextRun {
  return new TextRun({
    text: value,
    font: MONOSPACE_FONT,
    shading: { type: ShadingType.CLEAR, color: "auto", fill: CODE_SHADING },
  });
}

function picture(node: { url: string; alt?: string | null }, images: ImageCache): ParagraphChild {
  const image = images.get(node.url);
  if (!image) return new TextRun({ text: node.alt || node.url, italics: true });
  return new ImageRun({ type: image.type, data: image.data, transformation: embeddedSize(image) });
}

/** The Word runs of Markdown inline nodes, each carrying `style` and what its own node adds. */
export function inlineRuns(nodes: readonly InlineNode[], style: RunStyle, images: ImageCache): ParagraphChild[] {
  return nodes.flatMap((node) => inlineRun(node, style, images));
}

function inlineRun(node: InlineNode, style: RunStyle, images: ImageCache): ParagraphChild[] {
  switch (node.type) {
    case "text":
      return [textRun(node.value, style)];
    case "strong":
      return inlineRuns(node.children, { ...style, bold: true }, images);
    case "emphasis":
      return inlineRuns(node.children, { ...style, italics: true }, images);
    case "delete":
      return inlineRuns(node.children, { ...style, strike: true }, images);
    case "inlineCode":
      return [codeRun(node.value)];
    case "break":
      return [new TextRun({ break: 1 })];
    case "link":
      return [new ExternalHyperlink({ link: node.url, children: inlineRuns(node.children, { ...style, link: true }, images) })];
    case "image":
      return [picture(node, images)];
  }
  // A reference-style link and the like: its text, without the link.
  if ("children" in node) return inlineRuns(node.children as InlineNode[], style, images);
  // Inline HTML and the like: its source text, without styling.
  if ("value" in node && typeof node.value === "string") return [new TextRun({ text: node.value })];
  return [];
}
