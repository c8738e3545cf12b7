import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import { describe, expect, it } from "vitest";
import { exportChain } from "../preview/renderChain";
import { markdownToHtml } from "./markdownToHtml";

/**
 * What the chain renders through react-markdown itself, without any element override, less the
 * preload links the renderer puts before a fragment with pictures.
 */
function chainHtml(markdown: string): string {
  return renderToStaticMarkup(<Markdown {...exportChain}>{markdown}</Markdown>).replace(/^(<link rel="preload"[^>]*>)+/, "");
}

const documents: Array<[string, string]> = [
  ["headings with a duplicate", "# Intro\n\ntext\n\n## Intro\n\n### Other *one*\n"],
  ["tasks, tables and strike", "- [x] done\n- [ ] open\n\n| a | b |\n|---|:-:|\n| 1 | ~~2~~ |\n"],
  ["code in several languages", "```js\nconst a = 1; // c\n```\n\n```mermaid\ngraph TD; A-->B\n```\n\n```\nplain\n```\n"],
  ["math", "Inline $a^2$ and\n\n$$\n\\frac{1}{2}\n$$\n\n```math\nx+1\n```\n"],
  ["raw HTML and links", '<div class="note" onclick="x()">hi <script>bad()</script></div>\n\n[go](javascript:alert(1)) [ok](https://example.com) ![p](img/a.png)\n'],
  ["footnotes and references", "A[^1] and [ref].\n\n[^1]: Note.\n\n[ref]: https://example.com\n"],
  ["front matter", "---\ntitle: x\n---\n\n# After\n"],
];

describe("markdownToHtml", () => {
  it.each(documents)("renders %s as the rendering chain does", (_, markdown) => {
    expect(markdownToHtml(markdown)).toBe(chainHtml(markdown));
  });

  it("keeps the blank line that starts a code block", () => {
    expect(markdownToHtml("```\n\nfoo\n```\n")).toBe("<pre><code>\nfoo\n</code></pre>");
  });

  it("keeps links and image sources as written and diagrams as highlighted code", () => {
    const html = markdownToHtml("[o](other.md) ![i](./img/x.png)\n\n```mermaid\ngraph TD\n```\n");
    expect(html).toContain('href="other.md"');
    expect(html).toContain('src="./img/x.png"');
    expect(html).toContain('<pre><code class="language-mermaid">graph TD\n</code></pre>');
    expect(html).not.toContain("<link");
  });

  it("gives task boxes as disabled checkboxes without source lines", () => {
    const html = markdownToHtml("- [x] done\n- [ ] open\n");
    expect(html).toContain('<input type="checkbox" disabled="" checked=""/>');
    expect(html).toContain('<input type="checkbox" disabled=""/>');
    expect(html).not.toContain("data-line");
  });

  it("removes scripts, event handlers and unsafe link targets", () => {
    const html = markdownToHtml('<img src="x" onerror="alert(1)">\n\n<script>alert(2)</script>\n\n[x](javascript:alert(3))\n');
    expect(html).not.toMatch(/<script|onerror|javascript:/i);
  });

  it.each([
    ["an empty text", ""],
    ["front matter alone", "---\ntitle: x\n---\n"],
    ["TOML front matter alone", "+++\ntitle = 1\n+++\n"],
  ])("renders nothing for %s", (_, markdown) => {
    expect(markdownToHtml(markdown)).toBe("");
  });

  it("writes heading ids with the user-content prefix, counting duplicates", () => {
    const html = markdownToHtml("# Intro\n\n# Intro\n");
    expect(html).toContain('id="user-content-intro"');
    expect(html).toContain('id="user-content-intro-1"');
  });

  it("renders math as MathML only", () => {
    const html = markdownToHtml("$x$");
    expect(html).toContain("<math");
    expect(html).not.toContain("katex-html");
  });
});
