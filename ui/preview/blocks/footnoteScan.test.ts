import { createRequire } from "node:module";
import { describe, expect, it } from "vitest";
import { corpus, footnoteCorpus, footnotedPackageDocuments, footnoteReadmes } from "../../test/markdownCorpus";
import { footnoteMentions, scanDefinedFootnotes, scanFootnoteCalls } from "./footnoteScan";
import { definedFootnotes, renderBlock } from "./renderBlock";
import { splitBlocks } from "./splitBlocks";

const spec = (createRequire(import.meta.url)("commonmark-spec") as { tests: Array<{ markdown: string; number: number }> }).tests;

// The CommonMark examples with footnotes worked in: a note defined before each, calls after
// its words, and the example's first line made a note's.
const specTexts: Array<[string, string]> = spec.flatMap(({ markdown, number }): Array<[string, string]> => [
  [`example ${number} with calls`, `[^a]: A note.\n\n${markdown.replace(/(\w)( |\n)/g, "$1[^a]$2")}`],
  [`example ${number} as a note`, `Call[^b].\n\n[^b]: ${markdown}`],
]);

const texts: Array<[string, string]> = [...footnoteCorpus, ...footnoteReadmes(), ...footnotedPackageDocuments(), ...corpus, ...specTexts];

// Each block of `text` at every cut, with stand-ins for the notes other blocks define that it
// mentions, as the page renders it.
function blocksOf(text: string) {
  const blocks = splitBlocks(text, 0);
  const own = blocks.map((block) => definedFootnotes(block.text));
  const defined = new Set(own.flat());
  return blocks.map((block, index) => {
    const stubs = [...footnoteMentions(block.text)]
      .filter(([identifier]) => defined.has(identifier) && !own[index].includes(identifier))
      .map(([, label]) => `[^${label}]:`)
      .join("\n\n");
    const last = index === blocks.length - 1;
    return { text: block.text, own: own[index], defined, source: { before: last ? stubs : "", text: block.text, after: last ? "" : stubs } };
  });
}

describe("reading footnotes from a block's source", () => {
  it("finds the notes a block defines as the parser does, wherever it answers", () => {
    let read = 0;
    for (const [name, text] of texts) {
      for (const block of splitBlocks(text, 0)) {
        const scanned = scanDefinedFootnotes(block.text);
        if (scanned === null) continue;
        expect(scanned.sort(), `${name}: ${block.text}`).toEqual(definedFootnotes(block.text).sort());
        read += scanned.length;
      }
    }
    expect(read).toBeGreaterThan(1_000);
  });

  it("finds the calls of a block as its rendering does, wherever it answers", () => {
    let read = 0;
    let blocks = 0;
    for (const [name, text] of texts) {
      for (const block of blocksOf(text)) {
        if (block.defined.size === 0) continue;
        blocks++;
        const scanned = scanFootnoteCalls(block.text, (identifier) => block.defined.has(identifier));
        if (scanned === null) continue;
        expect(scanned, `${name}: ${block.text}`).toEqual(renderBlock(block.source).calls ?? []);
        read += scanned.length;
      }
    }
    // Most blocks are read, and their calls with them.
    expect(read).toBeGreaterThan(1_000);
    expect(blocks).toBeGreaterThan(4_000);
  });

  const defined = () => true;
  it.each<[string, string, string[] | null]>([
    ["calls in a paragraph", "A[^x] and b[^Y].", ["X", "Y"]],
    ["a paragraph without calls", "No [^ calls] here.", []],
    ["calls beside plain links", "See [the site](https://a.example) and[^x].", ["X"]],
    ["calls after a note, which keeps its own", "[^a]: The note[^x],\nwrapped.\n\n    More[^y].\n\nFlow[^z].", ["Z"]],
    ["a note whose paragraph may be interrupted", "[^a]: The note\n# Heading[^x]", null],
    ["a note whose first block is no paragraph", "[^a]: - item\ngoes on[^x]", null],
    ["a call in code", "Some `code[^x]`.", null],
    ["a call in a table row", "| a[^x] |\n|---|", null],
    ["a call after an image mark", "![^x]", null],
    ["a call in a link's text", "[see [^x]](https://a.example)", ["X"]],
    ["a call indented as code inside a quote", ">     code[^x]", null],
    ["a call beside an address linked by itself", "www.a.example[^x]", null],
    ["front matter", "---\na: [^x]\n---\n", null],
  ])("reads %s", (_name, text, identifiers) => {
    const calls = scanFootnoteCalls(text, defined);
    expect(calls === null ? null : calls.map(([identifier]) => identifier)).toEqual(identifiers);
  });
});
