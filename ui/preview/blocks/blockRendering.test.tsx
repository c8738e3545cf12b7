import { describe, expect, it } from "vitest";
import { corpus, generated } from "../../test/markdownCorpus";
import { blockHtml, blockPage, wholeHtml } from "../../test/previewPages";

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
