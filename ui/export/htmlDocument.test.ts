import { describe, expect, it } from "vitest";
import { EXPORT_STYLESHEET } from "./exportStylesheet";
import { buildHtmlDocument, escapeHtml } from "./htmlDocument";

describe("escapeHtml", () => {
  it.each([
    ["a < b > c & d", "a &lt; b &gt; c &amp; d"],
    ['say "hi" it\'s', 'say "hi" it\'s'],
    ["&lt;", "&amp;lt;"],
    ["", ""],
  ])("%j becomes %j", (input, expected) => {
    expect(escapeHtml(input)).toBe(expected);
  });
});

describe("buildHtmlDocument", () => {
  it("writes the fifteen lines of a page, the fragment unescaped and no line feed after the last", () => {
    const page = buildHtmlDocument("notes.md", "<p>Hi &amp; bye</p>");
    expect(page).toBe(
      [
        "<!doctype html>",
        '<html lang="en">',
        "<head>",
        '<meta charset="utf-8" />',
        '<meta name="viewport" content="width=device-width, initial-scale=1" />',
        "<title>notes.md</title>",
        `<style>${EXPORT_STYLESHEET}</style>`,
        "</head>",
        "<body>",
        "",
        '<article class="markdown-body">',
        "<p>Hi &amp; bye</p>",
        "</article>",
        "</body>",
        "</html>",
      ].join("\n"),
    );
    expect(page.endsWith("</html>")).toBe(true);
  });

  it("escapes <, > and & in the title everywhere it appears and leaves quotes alone", () => {
    const page = buildHtmlDocument('a<b> & "c"', "", { print: true, subtitle: "x<y" });
    expect(page).toContain('<title>a&lt;b&gt; &amp; "c"</title>');
    expect(page).toContain('<span class="print-title">a&lt;b&gt; &amp; "c"</span>');
    expect(page).toContain("  <span>a&lt;b&gt; &amp; \"c\"</span>");
    expect(page).toContain("  <span>x&lt;y</span>");
    expect(page).not.toMatch(/a<b>/);
  });

  it("puts the print block, starting with a line feed, between the body and the article", () => {
    const page = buildHtmlDocument("T", "F", { print: true, subtitle: "Jan 2, 2025" });
    expect(page).toContain(
      [
        "<body>",
        "",
        '<div class="print-running print-header">',
        '  <span class="print-title">T</span>',
        "  <span>Jan 2, 2025</span>",
        "</div>",
        '<div class="print-running print-footer">',
        "  <span>T</span>",
        "  <span>Jan 2, 2025</span>",
        "</div>",
        '<article class="markdown-body">',
        "F",
      ].join("\n"),
    );
  });

  it("gives an empty subtitle when none is given", () => {
    const page = buildHtmlDocument("T", "", { print: true });
    expect(page.match(/ {2}<span><\/span>/g)).toHaveLength(2);
  });
});

describe("the export stylesheet", () => {
  it("starts and ends with a line feed", () => {
    expect(EXPORT_STYLESHEET.startsWith("\n")).toBe(true);
    expect(EXPORT_STYLESHEET.endsWith("\n")).toBe(true);
  });

  const light = {
    "--fg": "#1f2430", "--fg-muted": "#545b68", "--bg": "#ffffff", "--border": "#e5e7eb",
    "--code-bg": "#f5f6f8", "--link": "#2563eb", "--quote": "#6b7280", "--kw": "#7c3aed",
    "--str": "#047857", "--num": "#b45309", "--fn": "#2563eb", "--name": "#b91c1c",
  };
  const dark = {
    "--fg": "#e6e8ee", "--fg-muted": "#a7adba", "--bg": "#16181d", "--border": "#2a2e37",
    "--code-bg": "#1d2027", "--link": "#93c5fd", "--quote": "#9aa2b1", "--kw": "#c4b5fd",
    "--str": "#6ee7b7", "--num": "#fcd34d", "--fn": "#93c5fd", "--name": "#fca5a5",
  };

  function variables(css: string): Record<string, string> {
    return Object.fromEntries([...css.matchAll(/(--[a-z-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
  }

  it("defines the twelve light colours, and the dark ones under a dark colour-scheme query", () => {
    const darkStart = EXPORT_STYLESHEET.indexOf("@media (prefers-color-scheme: dark)");
    expect(darkStart).toBeGreaterThan(0);
    const printStart = EXPORT_STYLESHEET.indexOf("@media print");
    expect(variables(EXPORT_STYLESHEET.slice(0, darkStart))).toEqual(light);
    expect(variables(EXPORT_STYLESHEET.slice(darkStart, printStart))).toEqual(dark);
  });

  it("prints black on white with the page margins and hides the running lines on screen", () => {
    const [screen, print] = EXPORT_STYLESHEET.split("@media print");
    expect(screen).toMatch(/\.print-running \{ display: none; \}/);
    expect(print).toMatch(/@page \{ margin: 18mm 16mm 20mm; \}/);
    expect(print).toMatch(/html, body \{ background: #fff; color: #000; \}/);
    expect(print).toMatch(/\.print-header \{ top: -12mm;/);
    expect(print).toMatch(/\.print-footer \{ bottom: -14mm;/);
  });
});
