import { describe, expect, it } from "vitest";
import { createSourceKeeper } from "./sourceKeeper";

// Each case: the original source, the live editor's writing of it, the editor's writing after
// the person's edit, and the text that must come back. The editor's writings are the ones the
// editor really produces for these originals.
interface Case {
  name: string;
  original: string;
  baseline: string;
  edited: string;
  expected: string;
}

const UNCHANGED: Array<Omit<Case, "edited" | "expected">> = [
  {
    name: "one-line display math and bullets",
    original: "* a\n* b\n\n\n$$\\int_0^1 x\\,dx$$\n",
    baseline: "- a\n- b\n\n$\\int_0^1 x\\,dx$\n",
  },
  {
    name: "reference links and their definitions",
    original: "See [the site][site].\n\n[site]: https://example.com \"Title\"\n",
    baseline: "See [the site](https://example.com \"Title\").\n",
  },
  {
    name: "nothing at all",
    original: "",
    baseline: "",
  },
];

const EDITS: Case[] = [
  {
    name: "a key at the end of a paragraph leaves display math, bullets and blank lines alone",
    original: "* a\n* b\n\n\n$$\\int_0^1 x\\,dx$$\n\nThe end.\n",
    baseline: "- a\n- b\n\n$\\int_0^1 x\\,dx$\n\nThe end.\n",
    edited: "- a\n- b\n\n$\\int_0^1 x\\,dx$\n\nThe end.q\n",
    expected: "* a\n* b\n\n\n$$\\int_0^1 x\\,dx$$\n\nThe end.q\n",
  },
  {
    name: "a key in a paragraph with reference links keeps the references and definitions",
    original: "Read [the survey][s] and [maps][] today.\n\n[s]: https://example.com/s\n[maps]: https://example.com/m\n",
    baseline: "Read [the survey](https://example.com/s) and [maps](https://example.com/m) today.\n",
    edited: "Read [the survey](https://example.com/s) and [maps](https://example.com/m) todayq.\n",
    expected: "Read [the survey][s] and [maps][] todayq.\n\n[s]: https://example.com/s\n[maps]: https://example.com/m\n",
  },
  {
    name: "a key in a list item keeps the list's own markers",
    original: "* fruit\n  * apple\n    1. green\n    2. red\n* veg\n\n1) one\n2) two\n",
    baseline: "- fruit\n  - apple\n    1. green\n    2. red\n- veg\n\n1) one\n2) two\n",
    edited: "- fruit\n  - apple\n    1. green\n    2. redq\n- veg\n\n1) one\n2) two\n",
    expected: "* fruit\n  * apple\n    1. green\n    2. redq\n- veg\n\n1) one\n2) two\n".replace("- veg", "* veg"),
  },
  {
    name: "a key inside a fence keeps its info string",
    original: '```js title="pace.js" {2}\nconst pace = 4;\n```\n',
    baseline: "```js\nconst pace = 4;\n```\n",
    edited: "```js\nconst pace = 42;\n```\n",
    expected: '```js title="pace.js" {2}\nconst pace = 42;\n```\n',
  },
  {
    name: "a paragraph split in two by Enter",
    original: "Run [far][f] and fast.\n\n[f]: https://example.com\n",
    baseline: "Run [far](https://example.com) and fast.\n",
    edited: "Run [far](https://example.com)\n\nand fast.\n",
    expected: "Run [far][f]\n\nand fast.\n\n[f]: https://example.com\n",
  },
  {
    name: "a deleted block, the blocks around it untouched",
    original: "* a\n\n$$x$$\n\n* b\n",
    baseline: "- a\n\n$x$\n\n* b\n",
    edited: "- a\n\n* b\n",
    expected: "* a\n\n* b\n",
  },
  {
    name: "a new block after untouched ones",
    original: "$$x$$\n",
    baseline: "$x$\n",
    edited: "$x$\n\n# New\n",
    expected: "$$x$$\n\n# New\n",
  },
  {
    name: "a construct the editor writes as two blocks",
    original: "---\ntitle: x\n---\n\nText\n",
    baseline: "***\n\ntitle: x\n---------\n\nText\n",
    edited: "***\n\ntitle: x\n---------\n\nTextq\n",
    expected: "---\ntitle: x\n---\n\nTextq\n",
  },
  {
    name: "an image the editor describes differently, typed after",
    original: "![Ridge at dusk][pic] and more\n\n[pic]: ridge.png\n",
    baseline: "![1.00](ridge.png) and more\n",
    edited: "![1.00](ridge.png) and moreq\n",
    expected: "![Ridge at dusk][pic] and moreq\n\n[pic]: ridge.png\n",
  },
  {
    name: "a block whose change cannot be placed in its original: the editor's writing, definitions kept",
    original: "![Ridge][pic]\n\n[pic]: ridge.png\n\nEnd.\n",
    baseline: "![1.00](ridge.png)\n\nEnd.\n",
    edited: "![1.00](ridge.pngX)\n\nEnd.\n",
    expected: "![1.00](ridge.pngX)\n\n[pic]: ridge.png\n\nEnd.\n",
  },
  {
    name: "everything deleted but the definitions",
    original: "See [a][].\n\n[a]: https://example.com\n",
    baseline: "See [a](https://example.com).\n",
    edited: "",
    expected: "[a]: https://example.com\n",
  },
];

describe("createSourceKeeper", () => {
  it.each(UNCHANGED)("gives back the original when nothing was edited: $name", ({ original, baseline }) => {
    expect(createSourceKeeper(original, baseline)(baseline)).toBe(original);
  });

  it.each(EDITS)("$name", ({ original, baseline, edited, expected }) => {
    expect(createSourceKeeper(original, baseline)(edited)).toBe(expected);
  });

  it("measures every edit against the editor's first writing, not the previous edit", () => {
    const keep = createSourceKeeper("$$x$$\n\nOne.\n\nTwo.\n", "$x$\n\nOne.\n\nTwo.\n");
    expect(keep("$x$\n\nOne.a\n\nTwo.\n")).toBe("$$x$$\n\nOne.a\n\nTwo.\n");
    expect(keep("$x$\n\nOne.a\n\nTwo.b\n")).toBe("$$x$$\n\nOne.a\n\nTwo.b\n");
  });
});
