import { afterAll, describe, expect, it } from "vitest";
import { exampleDocuments, packageDocuments, readDocument } from "../../test/markdownDocuments";
import { blockHtml, wholeHtml } from "../../test/previewPages";
import { MIN_BLOCK_CHARS } from "./splitBlocks";

/**
 * Documents nobody on the project wrote, drawn block by block at the preview's block length and
 * cut wherever a cut is possible, against the whole-document rendering: the documents the
 * installed packages ship and documents put together from the CommonMark examples. Every
 * `shards`th of them from the `shard`th on, so that test files run them side by side.
 */
export function realDocumentsSuite(shard: number, shards: number): void {
  const all = packageDocuments();
  const documents = all.filter((_, index) => index % shards === shard);
  const examples = exampleDocuments().filter((_, index) => index % shards === shard);
  let compared = 0;

  describe(`real documents drawn block by block (part ${shard + 1} of ${shards})`, () => {
    afterAll(() => {
      console.log(`Documents drawn block by block as the whole document: ${compared}`);
    });

    it("finds the documents the installed packages ship", () => {
      expect(all.length).toBeGreaterThan(300);
    });

    it.each([...documents.map((place): [string, string] => [place, readDocument(place)]), ...examples])(
      "draws %s exactly as the whole document",
      (_name, text) => {
        const whole = wholeHtml(text);
        expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
        expect(blockHtml(text, 0)).toBe(whole);
        compared++;
      },
    );
  });
}
