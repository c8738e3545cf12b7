import { afterAll, describe, expect, it } from "vitest";
import { packageDocuments, readDocument } from "../../test/markdownDocuments";
import { blockPage, wholeHtml } from "../../test/previewPages";
import { MIN_BLOCK_CHARS } from "./splitBlocks";

// Edits typed into real documents, through one block page kept across texts as the preview's
// worker keeps it (each text cut again only around the change): after each edit the page must
// be the whole-document rendering of the edited text, and after the edit is undone, the page it
// was before, byte for byte.

function random(seed: number): () => number {
  let state = seed;
  return () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
}

interface Edit {
  at: number;
  remove: number;
  insert: string;
}

type EditMaker = (text: string, pick: (n: number) => number) => Edit;

// Where lines start in `text`.
function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) starts.push(at + 1);
  return starts;
}

const atLineStart = (text: string, pick: (n: number) => number) => {
  const starts = lineStarts(text);
  return starts[pick(starts.length)];
};

// The labels a text refers to, so that a definition added for one of them changes links.
function bracketed(text: string): string[] {
  return [...text.matchAll(/\[([^[\]\n]{1,40})\]/g)].map((match) => match[1]);
}

// A definition of a label the text refers to, most of the time.
function definition(text: string, pick: (n: number) => number): string {
  const labels = bracketed(text);
  const label = labels.length > 0 && pick(4) > 0 ? labels[pick(labels.length)] : "guide";
  return `[${label}]: /url\n`;
}

const CHARACTERS = "a *_`[]#>-|\n<$~\\!:";

const edits: Array<[string, EditMaker]> = [
  ["insert a character", (text, pick) => ({ at: pick(text.length + 1), remove: 0, insert: CHARACTERS[pick(CHARACTERS.length)] })],
  ["delete a character", (text, pick) => ({ at: pick(text.length), remove: 1, insert: "" })],
  ["insert a line", (text, pick) => ({ at: atLineStart(text, pick), remove: 0, insert: ["text\n", "\n", "# Heading\n", "- item\n", "> quote\n", "    code\n"][pick(6)] })],
  [
    "delete a line",
    (text, pick) => {
      const at = atLineStart(text, pick);
      const end = text.indexOf("\n", at);
      return { at, remove: (end < 0 ? text.length : end + 1) - at, insert: "" };
    },
  ],
  ["open a fence", (text, pick) => ({ at: atLineStart(text, pick), remove: 0, insert: ["```sh\n", "~~~\n", "$$\n", "  ```\n", "- ```\n"][pick(5)] })],
  ["add a definition", (text, pick) => ({ at: atLineStart(text, pick), remove: 0, insert: definition(text, pick) })],
  [
    "add a definition above a fence",
    (text, pick) => {
      const fences = lineStarts(text).filter((start) => /^ {0,3}(?:```|~~~)/.test(text.slice(start, start + 6)));
      const at = fences.length > 0 ? fences[pick(fences.length)] : atLineStart(text, pick);
      return { at, remove: 0, insert: definition(text, pick) };
    },
  ],
  [
    "add a definition in a container",
    (text, pick) => ({ at: atLineStart(text, pick), remove: 0, insert: `${["> ", "- ", "1.  ", "> - "][pick(4)]}${definition(text, pick)}` }),
  ],
  [
    "underline a paragraph",
    (text, pick) => {
      const ends = lineStarts(text).slice(1).map((start) => start - 1);
      return { at: ends.length > 0 ? ends[pick(ends.length)] : text.length, remove: 0, insert: "\n---" };
    },
  ],
  ["open a div", (text, pick) => ({ at: atLineStart(text, pick), remove: 0, insert: ["<div>\n", "<div>\n\n", "<!--\n", "<pre>\n"][pick(4)] })],
];

// Real documents of a few kilobytes, picked by a fixed stride so that the set stays the same.
const starting = packageDocuments(12_000)
  .filter((place) => readDocument(place).length >= 2_500)
  .filter((_, index, all) => index % Math.max(1, Math.floor(all.length / 8)) === 0)
  .slice(0, 8);

const EDITS_PER_DOCUMENT = 50;
let compared = 0;

describe("edits through a block page kept across texts", () => {
  afterAll(() => {
    console.log(`Edits drawn as the whole document and undone: ${compared}, in ${starting.length} documents`);
  });

  it("has real documents to edit", () => {
    expect(starting.length).toBeGreaterThanOrEqual(6);
  });

  it.each(starting.map((place, index) => [place, index] as const))("draws each edit of %s as the whole document, and undoes it", (place, index) => {
    const text = readDocument(place);
    const next = random(index + 1);
    const pick = (n: number) => Math.floor(next() * n);
    // Every other document is cut wherever a cut is possible.
    const page = blockPage(index % 2 === 0 ? MIN_BLOCK_CHARS : 0);
    const before = page.render(text).html;
    expect(before).toBe(wholeHtml(text));
    for (let step = 0; step < EDITS_PER_DOCUMENT; step++) {
      const [name, make] = edits[pick(edits.length)];
      const edit = make(text, pick);
      const edited = text.slice(0, edit.at) + edit.insert + text.slice(edit.at + edit.remove);
      const what = `step ${step}: ${name} ${JSON.stringify(edit)}`;
      expect(page.render(edited).html, what).toBe(wholeHtml(edited));
      expect(page.render(text).html, `${what}, undone`).toBe(before);
      compared++;
    }
  });
});
