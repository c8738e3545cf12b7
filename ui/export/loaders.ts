// The export pipelines are fetched on first use: a window that never exports never loads them.

/** The Markdown-to-HTML conversion and the page around it, for HTML and PDF exports. */
export const loadHtmlPipeline = () => Promise.all([import("./markdownToHtml"), import("./htmlDocument")]);

/** The Markdown-to-Word conversion. */
export const loadDocxConverter = () => import("./docx/markdownToDocx");
