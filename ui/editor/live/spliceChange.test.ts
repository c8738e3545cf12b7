import { describe, expect, it } from "vitest";
import { spliceChange } from "./spliceChange";

describe("spliceChange", () => {
  it.each([
    ["a key typed at the end", "* a\n* b", "- a\n- b", "- a\n- bq", "* a\n* bq"],
    ["a key typed at the start", "* a\n* b", "- a\n- b", "q- a\n- b", "q* a\n* b"],
    ["a word typed in the middle", "See [x][r] and then *y*.", "See [x](u) and then _y_.", "See [x](u) and then so _y_.", "See [x][r] and then so *y*."],
    ["a deletion", "Run [far][f] and fast.", "Run [far](x) and fast.", "Run [far](x) fast.", "Run [far][f] fast."],
    ["a paragraph split in two, placed by the text after it", "Run [far][f] and fast.", "Run [far](x) and fast.", "Run [far](x)\n\nand fast.", "Run [far][f]\n\nand fast."],
    ["a change where both writings agree", "same text", "same text", "same tent", "same tent"],
    ["a key typed at the end of a block written differently", "![Ridge][pic]", "![1.00](ridge.png)", "![1.00](ridge.png)q", "![Ridge][pic]q"],
    ["a change to a block the writings spell differently everywhere", "```js title=x\nlet a;\n```", "```js\nlet a;\n```", "```js\nlet ab;\n```", "```js title=x\nlet ab;\n```"],
  ])("carries %s over", (_name, original, before, after, expected) => {
    expect(spliceChange(original, before, after)).toBe(expected);
  });

  it.each([
    ["the text around the change occurs twice", "ab ab ab", "ab\nab\nab", "ab\nabq\nab", null],
    ["only a letter next to the change is in the original", "![Ridge][pic] end", "![1.00](ridge.png) end", "![1.00](ridge.pngX) end", null],
    ["the replaced text differs where it belongs", "A *b* c", "A _b_ c", "A c", null],
  ])("gives up when %s", (_name, original, before, after, expected) => {
    expect(spliceChange(original, before, after)).toBe(expected);
  });
});
