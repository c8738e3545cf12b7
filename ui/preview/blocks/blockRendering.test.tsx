import { describe, expect, it } from "vitest";
import { commonMarkText, frontMatterCases } from "../../test/frontMatterCases";
import { corpus, filler, footnoteCorpus, footnoteReadmes, footnotedPackageDocuments, generated } from "../../test/markdownCorpus";
import { blockHtml, blockPage, wholeHtml } from "../../test/previewPages";
import { MIN_BLOCK_CHARS, splitBlocks } from "./splitBlocks";

describe("a page rendered block by block", () => {
  it.each(corpus)("draws %s exactly as the whole-document rendering", (_name, text) => {
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it.each([1, 2, 3, 4, 5, 6, 7, 8])("draws generated text %i exactly as the whole-document rendering", (seed) => {
    const text = generated(seed);
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  // Definitions whose uses in other blocks must resolve as in the whole document.
  it.each<[string, string]>([
    ["above a backtick fence", "[guide]: https://example.com\n```sh\nls\n```\n\n# Later\n\nUse [guide].\n"],
    ["above a tilde fence", "[guide]: https://example.com\n~~~\nx\n~~~\n\n## Later\n\nUse [guide].\n"],
    ["above display math", "[guide]: https://example.com\n$$\nx\n$$\n\n## Later\n\nUse [guide].\n"],
    ["above a comment", "[guide]: https://example.com\n<!--\nx\n-->\n\n## Later\n\nUse [guide].\n"],
    ["above a pre", "[guide]: https://example.com\n<pre>\nx\n</pre>\n\n## Later\n\nUse [guide].\n"],
    ["above a div", "[guide]: https://example.com\n<div>\nx\n</div>\n\n## Later\n\nUse [guide].\n"],
    ["in a block quote", "[foo]\n\n> [foo]: /url\n"],
    ["in a block quote before a later duplicate", "[foo]\n\n> [foo]: /first\n\n[foo]: /second\n\n[foo]\n"],
    ["indented four spaces in a list item", "- a\n\n    [foo]: /url\n\n[foo]\n"],
    ["in a list item's first line", "1.   [foo]: /url\n\n[foo]\n"],
    ["right after a heading", "# Head\n[foo]: /url\n\n[foo]\n"],
    ["right after a closing fence", "```\nx\n```\n[foo]: /url\n\n[foo]\n"],
    ["with a label over two lines", "[Foo\n  bar]: /url\n\n[foo bar]\n"],
    ["matched by case folding", "[\u1E9E]\n\n[SS]: /url\n"],
    ["used by a label over two lines in a block quote", "> see [Foo\n> bar]\n\n[foo bar]: /url\n"],
    ["with escapes in its label", "[foo][ref\\[]\n\n[ref\\[]: /uri\n\n[bar\\\\]: /uri\n\n[bar\\\\]\n"],
    ["with a title over lines and escapes", "[a]\n\n> [a]: <b\\>c&amp;d> 'x\n> y \\' &#10;z'\n"],
  ])("resolves references to a definition %s", (_name, text) => {
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it("renders only the block an edit falls in, and undoing the edit restores the page", () => {
    const text = generated(11);
    const page = blockPage();
    const first = page.render(text);
    expect(first.blocks).toBeGreaterThan(10);

    for (const at of [0, Math.floor(text.length / 2), text.length]) {
      const edited = `${text.slice(0, at)}Zq${text.slice(at)}`;
      const change = page.render(edited);
      expect(change.html).toBe(wholeHtml(edited));
      expect(change.renderedBlocks).toBeLessThanOrEqual(2);
      const undone = page.render(text);
      expect(undone.html).toBe(first.html);
    }
  });

  it("renders again the blocks that refer to a definition added far away", () => {
    const text = `Use [far] here.\n\n${"filler paragraph\n\n".repeat(30)}end\n`;
    const page = blockPage();
    page.render(text);
    const withDefinition = `${text}\n[far]: https://far.example\n`;
    const change = page.render(withDefinition);
    expect(change.html).toBe(wholeHtml(withDefinition));
    expect(change.html).toContain('href="https://far.example"');
    expect(change.renderedBlocks).toBeLessThanOrEqual(3);
  });

  it("renders only its own block when a definition that a first one overrides changes", () => {
    const filler = "filler paragraph\n\n".repeat(10);
    const text = (target: string) => `Use [a].\n\n${filler}[a]: /first\n\n${filler}[a]: ${target}\n\nAgain [a].\n`;
    const page = blockPage();
    page.render(text("/second"));
    const change = page.render(text("/third"));
    expect(change.html).toBe(wholeHtml(text("/third")));
    expect(change.html).not.toContain("/third");
    expect(change.renderedBlocks).toBe(1);
  });

  it("keeps the rest of the document inside a fence that is opened and not closed", () => {
    const page = blockPage();
    const text = "# A\n\npara\n\n## B\n\nmore\n";
    page.render(text);
    const opened = `# A\n\n\`\`\`\n\npara\n\n## B\n\nmore\n`;
    const change = page.render(opened);
    expect(change.html).toBe(wholeHtml(opened));
    expect(change.html).not.toContain("<h2");
  });
});

describe("front matter on a page rendered block by block", () => {
  it.each(frontMatterCases)("draws %s exactly as the whole-document rendering", (_name, text) => {
    expect(blockHtml(text)).toBe(wholeHtml(text));
  });

  it("draws the CommonMark text exactly as the whole-document rendering", () => {
    const text = commonMarkText.split("\n").slice(0, 1200).join("\n");
    const html = blockHtml(text);
    expect(html).toBe(wholeHtml(text));
    expect(html).toContain("Markdown is a plain text format");
  });

  // Edits that decide, far from the top, whether the text opens with front matter.
  it.each([
    ["closing a block far down", "---\na: 1\n\nb: 2\n\nc: 3\n\nd: 4\n", (text: string) => `${text}---\n\nafter\n`],
    ["making a line far down read as YAML", "---\n\nx: 1\n\ny: 2\nFoo\n\n---\n\nafter\n", (text: string) => text.replace("Foo", "Foo: 2")],
    ["making a line far down no YAML", "---\n\nx: 1\n\ny: 2\nz: 3\n\n---\n\nafter\n", (text: string) => text.replace("z: 3", "z 3")],
    ["turning the closing fence into text", "---\na: 1\n\nb: 2\n...\n\nafter\n\nmore\n", (text: string) => text.replace("...", "..")],
  ])("follows %s", (_name, text, edit) => {
    const page = blockPage();
    expect(page.render(text).html).toBe(wholeHtml(text));
    const edited = edit(text);
    expect(wholeHtml(edited)).not.toBe(wholeHtml(text));
    expect(page.render(edited).html).toBe(wholeHtml(edited));
    expect(page.render(text).html).toBe(wholeHtml(text));
  });

  it("follows front matter typed a character at a time", () => {
    const text = "---\ntitle: x\ntags:\n- a\n...\n\n# Head\n\n---\n\nFoo\n---\n\n+++\n";
    const page = blockPage();
    for (let end = 0; end <= text.length; end++) {
      const typed = text.slice(0, end);
      expect(page.render(typed).html, JSON.stringify(typed)).toBe(wholeHtml(typed));
    }
  });
});

/** `text` with each pair of blocks parted by filler, so that blocks of the default length hold its parts apart. */
function spread(text: string): string {
  return text.split("\n\n").map((part, index) => `${part}\n\n${filler(24, index * 24)}`).join("");
}

describe("footnotes on a page rendered block by block", () => {
  it.each([...footnoteCorpus, ...footnoteReadmes()])("places %s as the whole-document rendering does", (_name, text) => {
    const whole = wholeHtml(text);
    expect(blockHtml(text)).toBe(whole);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
    const spreadText = spread(text);
    expect(blockHtml(spreadText, MIN_BLOCK_CHARS)).toBe(wholeHtml(spreadText));
  });

  it("cuts a document with footnotes into blocks", () => {
    const page = blockPage(MIN_BLOCK_CHARS);
    const { blocks, html } = page.render(spread(footnoteCorpus[2][1]));
    expect(blocks).toBeGreaterThan(3);
    expect(html).toContain('<section data-footnotes="" class="footnotes">');
  });

  it.each(footnotedPackageDocuments())("places footnotes spread over %s as the whole-document rendering does", (_name, text) => {
    const whole = wholeHtml(text);
    expect(whole).toContain("data-footnote-ref");
    expect(blockHtml(text)).toBe(whole);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
  });

    it.each([0, MIN_BLOCK_CHARS])("follows a run of edits that move calls and notes about, at blocks of %i characters", (minChars) => {
    const pieces = ["[^a]", "[^B]", "[^c]", "\n\n[^a]: A note [^b].\n\n", "\n\n[^b]: B.\n", "\n\n[^c]:", "\n\n", "\n", "text ", "    ", "- ", "> ", "```\n", "<div>\n", "# ", "|x|\n|-|\n"];
    let text = spread(footnoteCorpus[3][1]) + footnoteCorpus[2][1];
    const page = blockPage(minChars);
    let state = minChars + 7;
    const next = () => ((state = (state * 1103515245 + 12345) % 2147483648) >> 8) / 8388608;
    for (let step = 0; step < 60; step++) {
      const at = Math.floor(next() * (text.length + 1));
      const remove = next() < 0.3 ? Math.floor(next() * 30) : 0;
      const insert = next() < 0.8 ? pieces[Math.floor(next() * pieces.length)] : "";
      text = text.slice(0, at) + insert + text.slice(at + remove);
      expect(page.render(text).html, `step ${step}: ${JSON.stringify(insert)} at ${at}, ${remove} removed`).toBe(wholeHtml(text));
    }
  }, 30_000);

  // Forty paragraphs, a call in the sixth and its note at the end.
  const noted = `${filler(5)}A paragraph with a call[^n].\n\n${filler(34, 5)}[^n]: The note.\n`;

  it.each([
    ["a paragraph without calls", "Filler paragraph 20", 1],
    ["the paragraph with the call", "A paragraph with", 1],
    ["the note", "The note.", 2],
    ["a paragraph above the call, given a call of its own", "Filler paragraph 2 ", 2, "[^n]"],
  ])("renders again only %s and at most the footnote section after a keystroke", (_name, marker, most, typed = "Zq") => {
    const page = blockPage();
    const first = page.render(noted);
    expect(first.blocks).toBeGreaterThan(40);
    const at = noted.indexOf(marker) + marker.length;
    const edited = `${noted.slice(0, at)}${typed}${noted.slice(at)}`;
    const change = page.render(edited);
    expect(change.html).toBe(wholeHtml(edited));
    expect(change.renderedBlocks).toBeGreaterThan(0);
    expect(change.renderedBlocks).toBeLessThanOrEqual(most);
    expect(page.render(noted).html).toBe(first.html);
  });

  it("does not render the footnote section again for a keystroke beside a note in the note's block", () => {
    const text = `${filler(30)}A call[^n].\n\n${filler(30, 30)}Words before the note.\n\n[^n]: The note.\n\n${filler(30, 60)}`;
    const shared = splitBlocks(text, MIN_BLOCK_CHARS).find((block) => block.text.includes("[^n]:"))!;
    expect(shared.text).toContain("Words before the note.");
    const page = blockPage(MIN_BLOCK_CHARS);
    const first = page.render(text);
    const edited = text.replace("Words before", "Words typed before");
    const change = page.render(edited);
    expect(change.html).toBe(wholeHtml(edited));
    expect(change.renderedBlocks).toBe(1);
    expect(page.render(text).html).toBe(first.html);
  });

  const calling = `See [^later] and [^x][^y].\n\n${filler(12)}[^x]: The x note.\n\n${filler(12, 12)}[^y]: The y note [^x].\n\n    - [ ] a task in it\n\n<details>\n\nend\n\n</details>\n`;

  it.each<[string, (text: string) => string]>([
    ["adds the definition of a label called", (text) => `${text}\n[^later]: Now defined.\n`],
    ["removes a definition", (text) => text.replace("[^x]: The x note.", "No longer a note.")],
    ["adds a call at the top", (text) => `First[^y].\n\n${text}`],
    ["removes a call", (text) => text.replace("[^x][^y]", "[^y]")],
    ["calls another note instead", (text) => text.replace("[^x][^y]", "[^y][^y]")],
    ["defines a note again above its definition", (text) => text.replace(filler(1, 3), "[^y]: The new first y.\n\n")],
    ["leaves HTML open at the end", (text) => text.replace("\n\n</details>\n", "\n\nmore [^y]\n")],
    ["changes a note's text", (text) => text.replace("The y note", "The changed y note")],
    ["moves a note with a task box down", (text) => text.replace(filler(1, 20), `${filler(1, 20)}A new line\nand another.\n\n`)],
  ])("%s: the page equals a fresh whole rendering, and the undone edit brings back the page", (_name, edit) => {
    const page = blockPage();
    const first = page.render(calling);
    expect(first.html).toBe(wholeHtml(calling));
    const edited = edit(calling);
    expect(edited).not.toBe(calling);
    expect(page.render(edited).html).toBe(wholeHtml(edited));
    expect(page.render(calling).html).toBe(first.html);
  });
});
