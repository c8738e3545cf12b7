// The fixed look of exported Word documents.

/** The one numbering definition every numbered paragraph uses. */
export const NUMBERING_REFERENCE = "ordered-list";
/** Fill of inline code runs and code block paragraphs. */
export const CODE_SHADING = "F5F6F8";
/** Fill of the cells of a table's first row. */
export const HEADER_ROW_SHADING = "F0F1F4";
/** Colour of all six table borders. */
export const TABLE_BORDER_COLOUR = "D1D5DB";
/** Bottom border of a thematic break, left border of quote paragraphs. */
export const RULE_COLOUR = "CCCCCC";
/** Colour of text inside links. */
export const HYPERLINK_COLOUR = "0563C1";
/** Inline code and code blocks. */
export const MONOSPACE_FONT = "Consolas";
/** Core document property "creator". */
export const DOCUMENT_CREATOR = "Markdown Viewer";
/** 0.3 inch in twips, rounded down as Word's own conversion does. */
export const QUOTE_INDENT = Math.floor(0.3 * 72 * 20);
/** Page margins on all four sides, in twips. */
export const PAGE_MARGIN = 1080;
/** Space after an ordinary or quote paragraph, in twips. */
export const PARAGRAPH_SPACING_AFTER = 120;
