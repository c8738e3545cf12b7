import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import { describe, expect, it } from "vitest";
import { commonMarkText, frontMatterCases } from "../test/frontMatterCases";
import { extractHeadings } from "./extractHeadings";
import { exportChain, previewChain, type RenderChain } from "./renderChain";

/** The page the chain makes of `markdown`, without the preview's element overrides. */
function render(markdown: string, chain: RenderChain = previewChain): HTMLElement {
  const page = document.createElement("div");
  page.innerHTML = renderToStaticMarkup(<Markdown {...chain}>{markdown}</Markdown>);
  return page;
}

function attributesOf(page: HTMLElement): string[] {
  return Array.from(page.querySelectorAll("*")).flatMap((element) =>
    Array.from(element.attributes, (attribute) => attribute.name),
  );
}

describe("sanitising", () => {
  it.each([
    ["a script element", "<script>alert('x')</script>\n\nafter"],
    ["a script inside allowed HTML", "<div>before<script>alert('x')</script></div>"],
    ["a script in a table cell", "| a |\n|---|\n| <script>alert('x')</script> |"],
  ])("removes %s together with its content", (_name, markdown) => {
    const page = render(markdown);
    expect(page.querySelector("script")).toBeNull();
    expect(page.textContent).not.toContain("alert");
  });

  it.each([
    ['<div onclick="steal()">hi</div>'],
    ['<img src="x.png" onerror="steal()">'],
    ['<a href="https://example.com" onmouseover="steal()">hi</a>'],
    ['<p onload="steal()" ONCLICK="steal()">hi</p>'],
  ])("drops event-handler attributes from %s", (markdown) => {
    const page = render(markdown);
    expect(attributesOf(page).filter((name) => name.startsWith("on"))).toEqual([]);
    expect(page.innerHTML).not.toContain("steal");
  });

  it.each([
    ["a script URL", "[click](javascript:alert(1))"],
    ["an upper-case script URL", "[click](JAVASCRIPT:alert(1))"],
    ["a VBScript URL", "[click](vbscript:msgbox(1))"],
    ["a data URL", "[click](data:text/html;base64,PHNjcmlwdD4=)"],
    ["a raw HTML script URL", '<a href="javascript:alert(1)">click</a>'],
    ["an entity-encoded script URL", '<a href="jav&#x61;script:alert(1)">click</a>'],
    ["a file URL", "[click](file:///etc/passwd)"],
  ])("keeps the text but not the target of %s", (_name, markdown) => {
    const link = render(markdown).querySelector("a");
    expect(link?.textContent).toBe("click");
    expect(link?.getAttribute("href") ?? "").toBe("");
  });

  it.each([
    ["https", "[a](https://example.com/x)", "https://example.com/x"],
    ["mailto", "[a](mailto:me@example.com)", "mailto:me@example.com"],
    ["a relative file", "[a](other.md)", "other.md"],
    ["a fragment", "[a](#intro)", "#intro"],
    ["an absolute path", "[a](/notes/other.md)", "/notes/other.md"],
  ])("keeps %s link targets", (_name, markdown, href) => {
    expect(render(markdown).querySelector("a")?.getAttribute("href")).toBe(href);
  });

  it.each([
    ["data", "![pic](data:image/png;base64,AAAA)"],
    ["script", "![pic](javascript:alert(1))"],
    ["file", "![pic](file:///x.png)"],
    ["blob", '<img src="blob:abc" alt="pic">'],
  ])("removes image sources with the %s scheme", (_name, markdown) => {
    const image = render(markdown).querySelector("img");
    expect(image?.getAttribute("alt")).toBe("pic");
    expect(image?.getAttribute("src") ?? "").toBe("");
  });

  it.each([
    ["a relative path", "![p](img/x.png)", "img/x.png"],
    ["a web address", "![p](https://example.com/x.png)", "https://example.com/x.png"],
  ])("keeps image sources of %s", (_name, markdown, src) => {
    expect(render(markdown).querySelector("img")?.getAttribute("src")).toBe(src);
  });

  it.each([
    ["iframe", '<iframe src="https://example.com"></iframe>'],
    ["style", "<style>body { display: none }</style>"],
    ["form", '<form action="https://example.com"><button>go</button></form>'],
    ["object", '<object data="x.swf"></object>'],
  ])("does not let a raw %s element through", (tag, markdown) => {
    expect(render(markdown).querySelector(tag)).toBeNull();
  });

  it.each([
    ["details with summary", "<details><summary>More</summary>Body</details>", "details > summary"],
    ["keyboard keys", "<kbd>Ctrl</kbd>", "kbd"],
    ["subscript and superscript", "H<sub>2</sub>O x<sup>2</sup>", "sub + sup"],
    ["a definition list", "<dl><dt>Term</dt><dd>Meaning</dd></dl>", "dl > dt + dd"],
    ["a styled, classed div", '<div class="note" style="color: red">x</div>', "div.note[style]"],
    ["markdown inside raw HTML", "<div>\n\n**bold**\n\n</div>", "div strong"],
  ])("keeps allowed raw HTML: %s", (_name, markdown, selector) => {
    expect(render(markdown).querySelector(selector)).not.toBeNull();
  });

  it.each([
    ["a raw id", '<p id="main">x</p>', "p", "user-content-main"],
    ["a raw name", '<a name="here">x</a>', "a", "user-content-here"],
  ])("prefixes %s with user-content-", (_name, markdown, selector, id) => {
    const element = render(markdown).querySelector(selector)!;
    expect(element.getAttribute("id") ?? element.getAttribute("name")).toBe(id);
  });

  it("forces raw inputs to be disabled checkboxes", () => {
    const input = render('<input type="text" value="x">').querySelector("input");
    expect(input?.getAttribute("type")).toBe("checkbox");
    expect(input?.hasAttribute("disabled")).toBe(true);
  });
});

describe("heading ids", () => {
  it("prefixes every slug and counts repeats", () => {
    const ids = Array.from(render("# Intro\n\n## Intro\n\n### Intro").querySelectorAll("h1, h2, h3"), (h) => h.id);
    expect(ids).toEqual(["user-content-intro", "user-content-intro-1", "user-content-intro-2"]);
  });

  it.each([
    ["a setext heading", "Title\n=====", "h1", "user-content-title"],
    ["a heading in a quote", "> ## Quoted", "h2", "user-content-quoted"],
    ["a raw HTML heading", "<h3>Raw Heading</h3>", "h3", "user-content-raw-heading"],
    ["a heading that brings its own id", '<h2 id="mine">Other</h2>', "h2", "user-content-mine"],
    ["inline markup reduced to its text", "# A [link](https://x.org) and `code`", "h1", "user-content-a-link-and-code"],
  ])("ids %s", (_name, markdown, selector, id) => {
    expect(render(markdown).querySelector(selector)?.id).toBe(id);
  });

  it("agrees with the outline's slugs for plain headings", () => {
    const markdown = "# Intro\n\n## Hello, World!\n\n## Intro\n\n### Ünïcödé Tëst\n\n#### **Bold** move";
    const ids = Array.from(render(markdown).querySelectorAll("h1, h2, h3, h4"), (h) => h.id);
    expect(ids).toEqual(extractHeadings(markdown).map((h) => `user-content-${h.slug}`));
  });

  it("starts counting afresh for every rendering", () => {
    render("# Intro");
    expect(render("# Intro").querySelector("h1")?.id).toBe("user-content-intro");
  });
});

describe("task lines", () => {
  it("stamps each task box with the line of its item", () => {
    const markdown = ["Intro", "", "- [ ] a", "- [x] b", "  - [X] nested", "", "1. [ ] one", "3) [ ] three"].join("\n");
    const boxes = Array.from(render(markdown).querySelectorAll("input"));
    expect(boxes.map((box) => [box.getAttribute("data-line"), box.hasAttribute("checked")])).toEqual([
      ["3", false],
      ["4", true],
      ["5", true],
      ["7", false],
      ["8", false],
    ]);
  });

  it("stamps boxes of loose lists and of raw HTML", () => {
    const markdown = "- [ ] first\n\n- [x] second\n\n<p><input type=\"checkbox\" checked> raw</p>";
    const lines = Array.from(render(markdown).querySelectorAll("input"), (box) => box.getAttribute("data-line"));
    expect(lines).toEqual(["1", "3", "5"]);
  });

  it("leaves task syntax in code fences as text", () => {
    const page = render("```\n- [ ] not a task\n```");
    expect(page.querySelector("input")).toBeNull();
    expect(page.querySelector("pre")?.textContent).toContain("- [ ] not a task");
  });

  it("is left out of the export chain", () => {
    const box = render("- [ ] a", exportChain).querySelector("input");
    expect(box).not.toBeNull();
    expect(box?.hasAttribute("data-line")).toBe(false);
  });
});

describe("math", () => {
  it.each([
    ["inline math", "Area $\\pi r^2$.", false],
    ["display math", "$$\nE = mc^2\n$$", true],
    ["a math code block", "```math\na^2 + b^2\n```", true],
  ])("renders %s as MathML", (_name, markdown, block) => {
    const page = render(markdown);
    const math = page.querySelector("math");
    expect(math).not.toBeNull();
    expect(math?.querySelector("semantics mrow")).not.toBeNull();
    expect(math?.getAttribute("display") === "block").toBe(block);
    expect(page.querySelector("pre")).toBeNull();
  });

  it("keeps MathML attributes", () => {
    const math = render("$$\n\\sum_{i=1}^{n} \\frac{1}{i}\n$$").querySelector("math")!;
    expect(math.getAttribute("xmlns")).toBe("http://www.w3.org/1998/Math/MathML");
    expect(math.querySelector("annotation")?.getAttribute("encoding")).toBe("application/x-tex");
    expect(math.querySelector("munderover, msubsup")).not.toBeNull();
    expect(math.querySelector("mfrac")).not.toBeNull();
  });

  it("shows a TeX error in the error colour and renders the rest", () => {
    const page = render("Bad $\\frac{1}{$ formula.\n\n# After");
    expect(page.querySelector('[mathcolor="#cc0000"], [style*="#cc0000"]')).not.toBeNull();
    expect(page.querySelector("h1")?.textContent).toBe("After");
  });
});

describe("code", () => {
  it("colours a known language with highlight classes", () => {
    const code = render("```js\nconst a = 1; // note\n```").querySelector("pre > code")!;
    expect(code.className).toBe("language-js");
    expect(code.querySelector("span.hljs-keyword")?.textContent).toBe("const");
    expect(code.querySelector("span.hljs-number")?.textContent).toBe("1");
    expect(code.querySelector("span.hljs-comment")?.textContent).toBe("// note");
  });

  it("keeps compound highlight classes", () => {
    const code = render("```ts\nclass Foo {}\n```").querySelector("pre > code")!;
    expect(code.querySelector("span.hljs-title.class_")?.textContent).toBe("Foo");
  });

  it.each([
    ["an unknown language", "```klingon\nqapla' x = 1\n```"],
    ["no language", "```\nconst a = 1\n```"],
    ["a no-highlight block", '<pre><code class="language-js no-highlight">const a = 1</code></pre>'],
    ["inline code", "`const a = 1`"],
  ])("leaves %s uncoloured", (_name, markdown) => {
    const page = render(markdown);
    expect(page.querySelector("code")).not.toBeNull();
    expect(page.querySelector("[class^='hljs']")).toBeNull();
  });

  it.each<[string, string, string]>([
    ["a plain block", "```\n\nfoo\n```", "\nfoo\n"],
    ["two blank lines", "~~~\n\n\nfoo\n~~~", "\n\nfoo\n"],
    ["a coloured block", "```js\n\nlet a\n```", "\nlet a\n"],
    ["only blank lines", "```\n\n\n```", "\n\n"],
  ])("keeps the blank lines that start %s", (_name, markdown, code) => {
    for (const chain of [previewChain, exportChain]) {
      const html = renderToStaticMarkup(<Markdown {...chain}>{markdown}</Markdown>);
      const inside = /^<pre><code[^>]*>([\s\S]*)<\/code><\/pre>$/.exec(html)?.[1];
      expect(inside?.replace(/<[^>]*>/g, "")).toBe(code);
    }
  });

  it("keeps the language class of a diagram block", () => {
    const code = render("```mermaid\ngraph TD; A-->B\n```").querySelector("pre > code");
    expect(code?.className).toBe("language-mermaid");
    expect(code?.textContent).toBe("graph TD; A-->B\n");
  });
});

describe("Markdown features", () => {
  it.each([
    ["YAML front matter", "---\ntitle: Secret\n---\n# Body"],
    ["TOML front matter", "+++\ntitle = \"Secret\"\n+++\n# Body"],
  ])("hides %s at the top", (_name, markdown) => {
    const page = render(markdown);
    expect(page.textContent).not.toContain("Secret");
    expect(page.querySelector("h1")?.textContent).toBe("Body");
  });

  it.each(frontMatterCases)("hides exactly the front matter of %s", (_name, text, frontMatter) => {
    // A blank line first: no front matter is read, so this is the text shown as Markdown.
    const shown = `\n${frontMatter === null ? text : text.slice(frontMatter.length)}`;
    expect(render(text, exportChain).innerHTML).toBe(render(shown, exportChain).innerHTML);
  });

  it("shows the CommonMark text from its first heading on, its metadata hidden", () => {
    const page = render(commonMarkText);
    expect(page.firstElementChild?.outerHTML).toBe('<h1 id="user-content-introduction">Introduction</h1>');
    expect(page.textContent).not.toContain("MacFarlane");
    const text = page.textContent!.replace(/\s+/g, " ");
    // Sentences from the start to the first example of a thematic break, the stretch that a
    // later "---" line used to hide.
    for (const sentence of [
      "Markdown is a plain text format for writing structured documents",
      "This document attempts to specify Markdown syntax unambiguously.",
      "A line consisting of optionally up to three spaces of indentation",
    ]) {
      expect(text).toContain(sentence);
    }
    const early = extractHeadings(commonMarkText.split("\n").slice(0, 880).join("\n"));
    expect(early.length).toBeGreaterThanOrEqual(15);
    const rendered = Array.from(page.querySelectorAll("h1, h2, h3, h4, h5, h6"), (heading) => heading.textContent);
    expect(rendered.slice(0, early.length)).toEqual(early.map((heading) => heading.text));
    // Every outline entry has its target on the page.
    for (const heading of extractHeadings(commonMarkText)) {
      expect(page.querySelector(`[id="user-content-${heading.slug}"]`), heading.text).not.toBeNull();
    }
  });

  it("treats front-matter fences later in the text as ordinary Markdown", () => {
    const page = render("Intro\n\n---\n\ntitle: Shown\n\n---");
    expect(page.querySelectorAll("hr")).toHaveLength(2);
    expect(page.textContent).toContain("title: Shown");
  });

  it("renders GFM tables, strikethrough, autolinks and footnotes", () => {
    const page = render("| a | b |\n|:-:|---|\n| 1 | 2 |\n\n~~gone~~ www.example.com and a note[^1].\n\n[^1]: The note.");
    expect(page.querySelectorAll("table td")).toHaveLength(2);
    expect(page.querySelector("del")?.textContent).toBe("gone");
    expect(page.querySelector('a[href="http://www.example.com"]')).not.toBeNull();
    expect(page.querySelector("section.footnotes li")?.textContent).toContain("The note.");
  });

  it("renders an empty text as nothing", () => {
    expect(render("").innerHTML).toBe("");
  });
});
