import {
  BorderStyle,
  HeadingLevel,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableRow,
  TextRun,
  WidthType,
  type IParagraphOptions,
  type ParagraphChild,
} from "docx";
import type { List, RootContent, Table as MdTable } from "mdast";
import { inlineRuns, type ImageCache, type RunStyle } from "./inlineRuns";
import {
  CODE_SHADING,
  HEADER_ROW_SHADING,
  MONOSPACE_FONT,
  NUMBERING_REFERENCE,
  PARAGRAPH_SPACING_AFTER,
  QUOTE_INDENT,
  RULE_COLOUR,
  TABLE_BORDER_COLOUR,
} from "./wordStyle";

/** Where a block sits inside lists: numbered or bulleted, and how deep. */
export interface ListContext {
  ordered: boolean;
  level: number;
}

type ParagraphOptions = Omit<IParagraphOptions, "children">;

/**
 * A converted block before it becomes Word content: a paragraph keeps its runs as a function of
 * the surrounding style, so that a quote can set its paragraphs again in italics.
 */
export type WordBlock =
  | { kind: "paragraph"; options: ParagraphOptions; runs: (style: RunStyle) => ParagraphChild[] }
  | { kind: "table"; table: Table };

const HEADINGS = [
  HeadingLevel.HEADING_1,
  HeadingLevel.HEADING_2,
  HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4,
  HeadingLevel.HEADING_5,
  HeadingLevel.HEADING_6,
] as const;

const TABLE_BORDER = { style: BorderStyle.SINGLE, size: 4, color: TABLE_BORDER_COLOUR };

const QUOTE_OPTIONS: ParagraphOptions = {
  indent: { left: QUOTE_INDENT },
  border: { left: { style: BorderStyle.SINGLE, size: 12, space: 12, color: RULE_COLOUR } },
  spacing: { after: PARAGRAPH_SPACING_AFTER },
};

/** Numbered paragraphs share the one numbering; the rest take the library's bullets. */
function listOptions(context: ListContext): ParagraphOptions {
  return context.ordered
    ? { numbering: { reference: NUMBERING_REFERENCE, level: context.level } }
    : { bullet: { level: context.level } };
}

/** Turns converted blocks into the section's content. */
export function toWordContent(blocks: readonly WordBlock[]): Array<Paragraph | Table> {
  return blocks.map((block) =>
    block.kind === "table" ? block.table : new Paragraph({ ...block.options, children: block.runs({}) }),
  );
}

/** The Word blocks of one Markdown block node, in document order. */
export function wordBlocks(node: RootContent, images: ImageCache, context?: ListContext): WordBlock[] {
  switch (node.type) {
    case "heading":
      return [{ kind: "paragraph", options: { heading: HEADINGS[node.depth - 1] }, runs: (style) => inlineRuns(node.children, style, images) }];
    case "paragraph":
      return [
        {
          kind: "paragraph",
          options: context ? listOptions(context) : { spacing: { after: PARAGRAPH_SPACING_AFTER } },
          runs: (style) => inlineRuns(node.children, style, images),
        },
      ];
    case "blockquote":
      return node.children.flatMap((child) => wordBlocks(child, images)).map(asQuote);
    case "list":
      return listBlocks(node, images, context);
    case "code":
      return node.value.split("\n").map((line) => ({
        kind: "paragraph",
        options: { shading: { type: ShadingType.CLEAR, color: "auto", fill: CODE_SHADING }, spacing: { after: 0 } },
        runs: () => [new TextRun({ text: line === "" ? " " : line, font: MONOSPACE_FONT, size: 20 })],
      }));
    case "thematicBreak":
      return [
        {
          kind: "paragraph",
          options: {
            border: { bottom: { style: BorderStyle.SINGLE, size: 6, space: 1, color: RULE_COLOUR } },
            spacing: { after: 160 },
          },
          runs: () => [],
        },
      ];
    case "table":
      return [{ kind: "table", table: wordTable(node, images) }];
    case "html":
      return [{ kind: "paragraph", options: {}, runs: () => [new TextRun({ text: node.value })] }];
    default:
      // Front matter, definitions and footnote definitions show nothing.
      return [];
  }
}

function asQuote(block: WordBlock): WordBlock {
  if (block.kind === "table") return block;
  return { kind: "paragraph", options: QUOTE_OPTIONS, runs: (style) => block.runs({ ...style, italics: true }) };
}

function listBlocks(list: List, images: ImageCache, outer: ListContext | undefined): WordBlock[] {
  const context: ListContext = { ordered: list.ordered === true, level: outer ? outer.level + 1 : 0 };
  return list.children.flatMap((item) => {
    const marker = item.checked === true ? "☑ " : item.checked === false ? "☐ " : "";
    return item.children.flatMap((child, index): WordBlock[] => {
      if (child.type === "list") return listBlocks(child, images, context);
      if (index === 0 && child.type === "paragraph") {
        return [
          {
            kind: "paragraph",
            options: listOptions(context),
            runs: (style) => [...(marker ? [new TextRun({ text: marker })] : []), ...inlineRuns(child.children, style, images)],
          },
        ];
      }
      return wordBlocks(child, images, context);
    });
  });
}

function wordTable(table: MdTable, images: ImageCache): Table {
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    borders: {
      top: TABLE_BORDER,
      bottom: TABLE_BORDER,
      left: TABLE_BORDER,
      right: TABLE_BORDER,
      insideHorizontal: TABLE_BORDER,
      insideVertical: TABLE_BORDER,
    },
    rows: table.children.map((row, rowIndex) => {
      const header = rowIndex === 0;
      return new TableRow({
        ...(header ? { tableHeader: true } : {}),
        children: row.children.map(
          (cell) =>
            new TableCell({
              margins: { top: 40, bottom: 40, left: 80, right: 80 },
              ...(header ? { shading: { type: ShadingType.CLEAR, color: "auto", fill: HEADER_ROW_SHADING } } : {}),
              children: [new Paragraph({ children: inlineRuns(cell.children, header ? { bold: true } : {}, images) })],
            }),
        ),
      });
    }),
  });
}
