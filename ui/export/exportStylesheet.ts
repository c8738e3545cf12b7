// The look of every exported page: a light and a dark palette (following the reader's colour
// scheme), the screen rules, and the print rules that force black on white and place the running
// header and footer in the page margins, where the print engine repeats them on every page.

const MONOSPACE = "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace";

/** The stylesheet embedded in every exported page; starts and ends with a line feed. */
export const EXPORT_STYLESHEET = `
:root {
  --fg: #1f2430;
  --fg-muted: #545b68;
  --bg: #ffffff;
  --border: #e5e7eb;
  --code-bg: #f5f6f8;
  --link: #2563eb;
  --quote: #6b7280;
  --kw: #7c3aed;
  --str: #047857;
  --num: #b45309;
  --fn: #2563eb;
  --name: #b91c1c;
}
@media (prefers-color-scheme: dark) {
  :root {
    --fg: #e6e8ee;
    --fg-muted: #a7adba;
    --bg: #16181d;
    --border: #2a2e37;
    --code-bg: #1d2027;
    --link: #93c5fd;
    --quote: #9aa2b1;
    --kw: #c4b5fd;
    --str: #6ee7b7;
    --num: #fcd34d;
    --fn: #93c5fd;
    --name: #fca5a5;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0;
  background: var(--bg);
  color: var(--fg);
  font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Helvetica, Arial, sans-serif;
  font-size: 16px;
  line-height: 1.7;
}
.markdown-body { max-width: 820px; margin: 0 auto; padding: 48px 32px 64px; }
h1, h2, h3, h4, h5, h6 { font-weight: 600; line-height: 1.25; margin: 1.6em 0 0.6em; }
h1 { font-size: 1.9em; border-bottom: 1px solid var(--border); padding-bottom: .3em; }
h2 { font-size: 1.5em; border-bottom: 1px solid var(--border); padding-bottom: .2em; }
h3 { font-size: 1.25em; }
p, ul, ol, blockquote, table, pre { margin: 0 0 1em; }
ul, ol { padding-left: 1.6em; }
a { color: var(--link); }
blockquote { border-left: 3px solid var(--border); padding: .2em 1em; color: var(--quote); margin-left: 0; }
hr { border: none; height: 1px; background: var(--border); margin: 2em 0; }
img { max-width: 100%; }
:not(pre) > code {
  font-family: ${MONOSPACE};
  font-size: .875em;
  background: var(--code-bg);
  border: 1px solid var(--border);
  border-radius: 4px;
  padding: .15em .4em;
}
pre { background: var(--code-bg); border: 1px solid var(--border); border-radius: 10px; padding: 16px; overflow-x: auto; }
pre code { font-family: ${MONOSPACE}; font-size: .875em; background: none; border: none; padding: 0; }
table { border-collapse: collapse; width: 100%; display: block; overflow-x: auto; }
th, td { border: 1px solid var(--border); padding: 8px 12px; text-align: left; }
th { background: var(--code-bg); font-weight: 600; }
input[type=checkbox] { margin-right: 8px; }
li:has(> input[type=checkbox]) { list-style: none; margin-left: -1.6em; }
.hljs-comment, .hljs-quote { color: var(--fg-muted); font-style: italic; }
.hljs-keyword, .hljs-selector-tag, .hljs-literal, .hljs-type { color: var(--kw); }
.hljs-string, .hljs-doctag, .hljs-title.class_ { color: var(--str); }
.hljs-number, .hljs-attr, .hljs-attribute, .hljs-symbol { color: var(--num); }
.hljs-title.function_, .hljs-section { color: var(--fn); }
.hljs-name, .hljs-built_in, .hljs-variable { color: var(--name); }
.hljs-emphasis { font-style: italic; }
.hljs-strong { font-weight: 700; }
.print-running { display: none; }
@media print {
  @page { margin: 18mm 16mm 20mm; }
  html, body { background: #fff; color: #000; }
  .markdown-body { max-width: none; padding: 0; }
  pre, blockquote, table, figure, img { page-break-inside: avoid; }
  h1, h2, h3 { page-break-after: avoid; }
  a { color: #000; text-decoration: underline; }
  .print-running {
    position: fixed;
    left: 0;
    right: 0;
    display: flex;
    flex-direction: row;
    align-items: center;
    justify-content: space-between;
    font-size: 10px;
    color: #666;
    letter-spacing: .01em;
  }
  .print-header { top: -12mm; border-bottom: 0.5pt solid #ccc; padding-bottom: 3px; }
  .print-footer { bottom: -14mm; border-top: 0.5pt solid #ccc; padding-top: 3px; }
  .print-title { font-weight: 600; color: #333; }
}
`;
