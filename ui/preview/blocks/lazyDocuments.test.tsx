import { afterAll, describe, expect, it } from "vitest";
import { exampleDocuments, packageDocuments, readDocument } from "../../test/markdownDocuments";
import { lazyBlockPage } from "../../test/previewPages";
import { placesOf } from "./PageBlocks";

// A long page renders only the blocks in view, and numbers its headings and footnote calls with
// the heading texts and calls of the others read from their source: for documents nobody on the
// project wrote, those ids and numbers must be the ones the page gives once every block is
// rendered.

const documents: Array<[string, string]> = [
  ...packageDocuments().map((place): [string, string] => [place, readDocument(place)]),
  ...exampleDocuments(),
];
let compared = 0;

describe("heading ids and footnote calls of a page whose blocks render only when asked for", () => {
  afterAll(() => {
    console.log(`Documents whose heading ids and footnote calls were read from source as rendered: ${compared}`);
  });

  it.each(documents)("numbers the headings and footnote calls of %s as once every block is rendered", (_name, text) => {
    const page = lazyBlockPage();
    const first = page.render(text);
    const read = placesOf(first.blocks);
    const rendered = page.want(0, first.blocks.length);
    expect(rendered.blocks.every((block) => block.block !== null)).toBe(true);
    const places = placesOf(rendered.blocks);
    expect(read.flatMap((place) => place.ids)).toEqual(places.flatMap((place) => place.ids));
    expect(read.flatMap((place) => place.calls)).toEqual(places.flatMap((place) => place.calls));
    compared++;
  });
});
