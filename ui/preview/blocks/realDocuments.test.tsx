import { afterAll, describe, expect, it } from "vitest";
import { exampleDocuments, packageDocuments, readDocument } from "../../test/markdownDocuments";
import { blockHtml, wholeHtml } from "../../test/previewPages";
import { MIN_BLOCK_CHARS } from "./splitBlocks";

// Documents nobody on the project wrote, drawn block by block at the preview's block length and
// cut wherever a cut is possible, against the whole-document rendering.

const documents = packageDocuments();
let compared = 0;

describe("real documents drawn block by block", () => {
  afterAll(() => {
    console.log(`Documents drawn block by block as the whole document: ${compared}`);
  });

  it("finds the documents the installed packages ship", () => {
    expect(documents.length).toBeGreaterThan(300);
  });

  it.each(documents)("draws %s exactly as the whole document", (place) => {
    const text = readDocument(place);
    const whole = wholeHtml(text);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
    expect(blockHtml(text, 0)).toBe(whole);
    compared++;
  });

  it.each(exampleDocuments())("draws %s exactly as the whole document", (_name, text) => {
    const whole = wholeHtml(text);
    expect(blockHtml(text, MIN_BLOCK_CHARS)).toBe(whole);
    expect(blockHtml(text, 0)).toBe(whole);
    compared++;
  });
});
