import { afterAll, describe, expect, it } from "vitest";
import { exampleDocuments, packageDocuments, readDocument } from "../../test/markdownDocuments";
import { lazyBlockPage } from "../../test/previewPages";
import { placesOf } from "./PageBlocks";

// A long page renders only the blocks in view, and numbers its headings with the heading texts
// of the others read from their source: for documents nobody on the project wrote, those ids
// must be the ids the page gives once every block is rendered.

const documents: Array<[string, string]> = [
  ...packageDocuments().map((place): [string, string] => [place, readDocument(place)]),
  ...exampleDocuments(),
];
let compared = 0;

describe("heading ids of a page whose blocks render only when asked for", () => {
  afterAll(() => {
    console.log(`Documents whose heading ids were read from source as rendered: ${compared}`);
  });

  it.each(documents)("numbers the headings of %s as once every block is rendered", (_name, text) => {
    const page = lazyBlockPage();
    const first = page.render(text);
    const read = placesOf(first.blocks).flatMap((place) => place.ids);
    const rendered = page.want(0, first.blocks.length);
    expect(rendered.blocks.every((block) => block.block !== null)).toBe(true);
    expect(read).toEqual(placesOf(rendered.blocks).flatMap((place) => place.ids));
    compared++;
  });
});
