import { EXPORT_STYLESHEET } from "./exportStylesheet";

/** Options of {@link buildHtmlDocument}. */
export interface HtmlDocumentOptions {
  /** Adds the running header and footer that only printing shows. */
  print?: boolean;
  /** Shown beside the title in the running header and footer; empty when absent. */
  subtitle?: string;
}

/**
 * `text` with every "&", "<" and ">" replaced by its character reference; quotes are left as
 * they are, so the result is safe as element content but not as an attribute value.
 */
export function escapeHtml(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

function printBlock(title: string, subtitle: string): string {
  return [
    "",
    '<div class="print-running print-header">',
    `  <span class="print-title">${title}</span>`,
    `  <span>${subtitle}</span>`,
    "</div>",
    '<div class="print-running print-footer">',
    `  <span>${title}</span>`,
    `  <span>${subtitle}</span>`,
    "</div>",
  ].join("\n");
}

/**
 * A complete, self-contained HTML page around `fragment` (inserted as it is): the escaped
 * `title`, the export stylesheet and, for printing, the running header and footer. Lines are
 * joined by line feeds, with none after the last.
 */
export function buildHtmlDocument(title: string, fragment: string, options: HtmlDocumentOptions = {}): string {
  const escapedTitle = escapeHtml(title);
  return [
    "<!doctype html>",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8" />',
    '<meta name="viewport" content="width=device-width, initial-scale=1" />',
    `<title>${escapedTitle}</title>`,
    `<style>${EXPORT_STYLESHEET}</style>`,
    "</head>",
    "<body>",
    options.print ? printBlock(escapedTitle, escapeHtml(options.subtitle ?? "")) : "",
    '<article class="markdown-body">',
    fragment,
    "</article>",
    "</body>",
    "</html>",
  ].join("\n");
}
