import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { commonMarkText } from "../../test/frontMatterCases";
import { markdownToDocxBlob } from "./markdownToDocx";

interface Docx {
  body: string;
  numbering: string;
  core: string;
  files: string[];
}

async function convert(markdown: string, title = "doc.md", base?: string): Promise<Docx> {
  const zip = await JSZip.loadAsync(await markdownToDocxBlob(markdown, title, base));
  const read = (name: string) => zip.file(name)?.async("string") ?? Promise.resolve("");
  return {
    body: await read("word/document.xml"),
    numbering: await read("word/numbering.xml"),
    core: await read("docProps/core.xml"),
    files: Object.keys(zip.files),
  };
}

/** The body's paragraphs, each as its XML. */
function paragraphs(body: string): string[] {
  return body.match(/<w:p\/>|<w:p>.*?<\/w:p>|<w:p [^>]*>.*?<\/w:p>/gs) ?? [];
}

/** The text of an XML piece. */
function textOf(xml: string): string {
  return [...xml.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)]
    .map((m) => m[1].replaceAll("&lt;", "<").replaceAll("&gt;", ">").replaceAll("&quot;", '"').replaceAll("&amp;", "&"))
    .join("");
}

function paragraphWith(body: string, text: string): string {
  const found = paragraphs(body).find((p) => textOf(p).includes(text));
  if (!found) throw new Error(`no paragraph with ${text}`);
  return found;
}

describe("markdownToDocxBlob: blocks", () => {
  it.each([
    ["# One", "One", '<w:pStyle w:val="Heading1"/>'],
    ["###### Six", "Six", '<w:pStyle w:val="Heading6"/>'],
    ["Plain text", "Plain text", '<w:spacing w:after="120"/>'],
    ["```js\nlet a;\n```", "let a;", '<w:shd w:fill="F5F6F8" w:color="auto" w:val="clear"/>'],
    ["```js\nlet a;\n```", "let a;", '<w:rFonts w:ascii="Consolas"'],
    ["```js\nlet a;\n```", "let a;", '<w:sz w:val="20"/>'],
    ["> quoted *words*", "quoted", '<w:ind w:left="431"/>'],
    ["> quoted", "quoted", '<w:left w:val="single" w:color="CCCCCC" w:sz="12" w:space="12"/>'],
    ["> quoted", "quoted", "<w:i/>"],
    ["<div>raw</div>", "<div>raw</div>", "<w:r>"],
  ])("%j gives a paragraph %j with %s", async (markdown, text, xml) => {
    const { body } = await convert(markdown);
    expect(paragraphWith(body, text)).toContain(xml);
  });

  it("splits a code block into one shaded paragraph per line, a blank for an empty line", async () => {
    const { body } = await convert("```\na\n\nb\n```");
    const code = paragraphs(body).filter((p) => p.includes('w:fill="F5F6F8"'));
    expect(code.map(textOf)).toEqual(["a", " ", "b"]);
    for (const p of code) expect(p).toContain('<w:spacing w:after="0"/>');
  });

  it("draws a thematic break as an empty paragraph with a bottom border", async () => {
    const { body } = await convert("a\n\n---\n\nb");
    const rule = paragraphs(body).find((p) => p.includes("<w:bottom"))!;
    expect(textOf(rule)).toBe("");
    expect(rule).toContain('<w:bottom w:val="single" w:color="CCCCCC" w:sz="6" w:space="1"/>');
    expect(rule).toContain('<w:spacing w:after="160"/>');
  });

  it("gives an empty document one empty paragraph", async () => {
    const { body } = await convert("");
    expect(paragraphs(body)).toHaveLength(1);
    expect(textOf(body)).toBe("");
  });

  it.each([
    ["front matter", "---\ntitle: secret\n---\n", "secret"],
    ["TOML front matter", "+++\ntitle = 'secret'\n+++\n", "secret"],
    ["a link definition", "[x]: https://secret.example\n", "secret"],
  ])("shows nothing for %s", async (_, markdown, hidden) => {
    const { body } = await convert(markdown);
    expect(body).not.toContain(hidden);
  });

  it.each([
    ["front matter closed by three dots", "---\ntitle: secret\n...\n\nShown\n\n---\n\nAlso shown\n", ["Shown", "Also shown"], "secret"],
    ["a first rule, then text and a rule", "---\n\nSome text\n\n---\n\nMore\n", ["Some text", "More"], null],
    ["a rule and a heading underline", "---\nFoo\n---\n", ["Foo"], null],
    ["an empty block", "---\n---\nText\n", ["Text"], null],
  ])("leaves out only the front matter of %s", async (_, markdown, shown, hidden) => {
    const { body } = await convert(markdown);
    for (const text of shown) expect(textOf(body)).toContain(text);
    if (hidden) expect(body).not.toContain(hidden);
  });

  it("keeps the early text of the CommonMark text, its metadata left out", async () => {
    const { body } = await convert(commonMarkText);
    expect(paragraphWith(body, "Introduction")).toContain('<w:pStyle w:val="Heading1"/>');
    expect(paragraphWith(body, "What is Markdown?")).toContain('<w:pStyle w:val="Heading2"/>');
    expect(textOf(body)).toContain("Markdown is a plain text format for writing structured documents");
    expect(body).not.toContain("MacFarlane");
  });

  it("keeps dollar-delimited math as its text", async () => {
    const { body } = await convert("Sum $a+b$ here");
    expect(textOf(body)).toContain("Sum $a+b$ here");
  });

  it("sets the quoted paragraph's runs in italics but keeps inline code upright", async () => {
    const { body } = await convert("> says `code` **loud**");
    const quote = paragraphWith(body, "says");
    const runs = quote.match(/<w:r>.*?<\/w:r>/gs)!;
    const code = runs.find((r) => textOf(r) === "code")!;
    expect(code).not.toContain("<w:i/>");
    expect(code).toContain('w:fill="F5F6F8"');
    const loud = runs.find((r) => textOf(r) === "loud")!;
    expect(loud).toContain("<w:b/>");
    expect(loud).toContain("<w:i/>");
  });

  it("gives each quoted paragraph its own quote paragraph", async () => {
    const { body } = await convert("> one\n>\n> two");
    expect(paragraphs(body).filter((p) => p.includes('w:left="431"')).map(textOf)).toEqual(["one", "two"]);
  });
});

describe("markdownToDocxBlob: lists", () => {
  function numbered(body: string): Array<{ text: string; level: string; numId: string }> {
    return paragraphs(body)
      .filter((p) => p.includes("<w:numPr>"))
      .map((p) => ({
        text: textOf(p),
        level: /<w:ilvl w:val="(\d+)"\/>/.exec(p)![1],
        numId: /<w:numId w:val="(\d+)"\/>/.exec(p)![1],
      }));
  }

  it("numbers every numbered list from one numbering that continues and starts at 1", async () => {
    const { body, numbering } = await convert("5. a\n6. b\n\ntext\n\n1. c\n2. d\n\n- e\n");
    const items = numbered(body);
    const ordered = items.filter((item) => "abcd".includes(item.text));
    expect(ordered.map((item) => item.text)).toEqual(["a", "b", "c", "d"]);
    expect(new Set(ordered.map((item) => item.numId)).size).toBe(1);
    const bullet = items.find((item) => item.text === "e")!;
    expect(bullet.numId).not.toBe(ordered[0].numId);
    expect(numbering).toMatch(/<w:lvl w:ilvl="0"[^>]*><w:start w:val="1"\/><w:numFmt w:val="decimal"\/><w:lvlText w:val="%1."\/>/);
    expect(numbering).toContain('<w:lvlText w:val="%4."/>');
    expect(numbering).not.toMatch(/w:abstractNumId="\d+"[^]*<w:lvlText w:val="%5."\/>/);
  });

  it("indents numbering level L by 720 × (L+1) with a 360 hanging indent", async () => {
    const { numbering } = await convert("1. a");
    for (const level of [0, 1, 2, 3]) {
      expect(numbering).toContain(`<w:lvlText w:val="%${level + 1}."/>`);
      expect(numbering).toContain(`<w:ind w:left="${720 * (level + 1)}" w:hanging="360"/>`);
    }
  });

  it("puts nested lists one level deeper with their own kind", async () => {
    const { body } = await convert("1. a\n   - b\n     1. c\n        1. d\n           1. e\n");
    expect(numbered(body).map((item) => [item.text, item.level])).toEqual([
      ["a", "0"],
      ["b", "1"],
      ["c", "2"],
      ["d", "3"],
      ["e", "4"],
    ]);
  });

  it.each([
    ["- [x] done", "☑ done"],
    ["- [ ] open", "☐ open"],
    ["1. [x] numbered", "☑ numbered"],
    ["- plain", "plain"],
  ])("starts the list paragraph of %j with its task marker", async (markdown, text) => {
    const { body } = await convert(markdown);
    const [item] = numbered(body);
    expect(item.text).toBe(text);
  });

  it("makes a later paragraph of an item a list paragraph of its own", async () => {
    const { body } = await convert("1. first\n\n   second\n2. third\n");
    expect(numbered(body).map((item) => item.text)).toEqual(["first", "second", "third"]);
  });
});

describe("markdownToDocxBlob: inline and tables", () => {
  it("makes the first row a repeated header row, shaded and bold", async () => {
    const { body } = await convert("| H1 | H2 |\n|---|---:|\n| a | `b` |\n");
    const rows = body.match(/<w:tr>.*?<\/w:tr>/gs)!;
    expect(rows).toHaveLength(2);
    expect(rows[0]).toContain("<w:tblHeader/>");
    expect(rows[0]).toContain('w:fill="F0F1F4"');
    expect(rows[0]).toContain("<w:b/>");
    expect(rows[1]).not.toContain("<w:tblHeader");
    expect(rows[1]).not.toContain("F0F1F4");
    expect(rows[1]).not.toMatch(/<w:b[ /]/);
    expect(body).toContain('<w:tblW w:type="pct" w:w="5000"/>');
    for (const side of ["top", "bottom", "left", "right", "insideH", "insideV"]) {
      expect(body).toContain(`<w:${side} w:val="single" w:color="D1D5DB" w:sz="4"/>`);
    }
    expect(body).toContain('<w:top w:type="dxa" w:w="40"/>');
    expect(body).toContain('<w:left w:type="dxa" w:w="80"/>');
  });

  it("styles text runs from their surrounding nodes", async () => {
    const { body } = await convert("**b *bi*** ~~s~~ [link](rel/page.md) a  \nb");
    const runs = body.match(/<w:r>.*?<\/w:r>/gs)!;
    const run = (text: string) => runs.find((r) => textOf(r) === text)!;
    expect(run("bi")).toMatch(/<w:b\/>.*<w:i\/>/s);
    expect(run("s")).toContain("<w:strike/>");
    expect(run("link")).toContain('<w:u w:val="single"/>');
    expect(run("link")).toContain('<w:color w:val="0563C1"/>');
    expect(body).toContain("<w:br/>");
    expect(body).toMatch(/<w:hyperlink [^>]*r:id="[^"]+"/);
  });

  it("links to the URL exactly as written", async () => {
    const zip = await JSZip.loadAsync(await markdownToDocxBlob("[x](rel/page.md) [y](https://example.com/a?b=1)", "t"));
    const rels = await zip.file("word/_rels/document.xml.rels")!.async("string");
    expect(rels).toContain('Target="rel/page.md" TargetMode="External"');
    expect(rels).toContain('Target="https://example.com/a?b=1" TargetMode="External"');
  });

  it("writes the title, the creator and the page margins", async () => {
    const { core, body } = await convert("x", "notes.md");
    expect(core).toContain("<dc:title>notes.md</dc:title>");
    expect(core).toContain("<dc:creator>Markdown Viewer</dc:creator>");
    expect(body).toMatch(/<w:pgMar w:top="1080" w:right="1080" w:bottom="1080" w:left="1080"/);
    expect(body).toContain('<w:pgSz w:w="11906" w:h="16838"');
  });

  it("gives a reference-style link as plain text and inline HTML as its source", async () => {
    const { body } = await convert("[text][r] and <b>bold</b>\n\n[r]: https://example.com\n");
    expect(body).not.toContain("<w:hyperlink");
    expect(textOf(body)).toBe("text and <b>bold</b>");
  });
});
