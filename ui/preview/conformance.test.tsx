import { fromHtml } from "hast-util-from-html";
import { sanitize } from "hast-util-sanitize";
import { afterAll, describe, expect, it } from "vitest";
import { commonMarkExamples } from "../test/markdownDocuments";
import { normaliseHtml, normaliseTree } from "../test/normaliseHtml";
import { blockHtml, wholeHtml } from "../test/previewPages";
import { MIN_BLOCK_CHARS } from "./blocks/splitBlocks";
import { sanitizeSchema } from "./renderChain";

// The CommonMark examples through the preview: the whole-document rendering must draw each as
// its expected HTML, but for the differences the preview means to make, listed below; and the
// block-by-block page must draw each exactly as the whole-document rendering.

const examples = commonMarkExamples;

/** A difference the preview makes on purpose, and how to take it back out where that can be done. */
interface Reason {
  why: string;
  /** Takes the difference out of the preview's HTML. */
  drawn?: (html: string) => string;
  /** Makes the same difference to the expected HTML. */
  expected?: (html: string) => string;
}

const reasons = {
  "heading ids": {
    why: "headings carry ids made from their text, for links into the page",
    drawn: (html) => html.replace(/(<h[1-6]) id="user-content-[^"]*"/g, "$1"),
  },
  highlighting: {
    why: "code in a known language is coloured",
    drawn: (html) => html.replace(/<span class="hljs[^"]*">|<\/span>/g, ""),
  },
  "table scroller": {
    why: "a table sits in a box that scrolls it sideways (an element override)",
    drawn: (html) => html.replace(/<div class="[^"]*tableScroll[^"]*">(<table>[\s\S]*?<\/table>)<\/div>/g, "$1"),
  },
  "empty link target": {
    why: "a link whose target is empty is drawn without one (an element override)",
    drawn: (html) => html.replace(/<a>/g, '<a href="">'),
  },
  "image alt": {
    why: "an image without a description gets an empty one (an element override)",
    drawn: (html) => html.replace(/ alt=""/g, ""),
  },
  sanitising: {
    why:
      "the sanitiser: scripts, styles, comments, unknown elements and attributes go, ids are " +
      "prefixed, link targets of unknown schemes are emptied",
    expected: (html) => normaliseTree(sanitize(fromHtml(html.trim(), { fragment: true }), sanitizeSchema) as never),
  },
  "GFM autolinks": {
    why: "web and mail addresses in text become links",
  },
} satisfies Record<string, Reason>;

type ReasonName = keyof typeof reasons;

/** The examples the preview draws otherwise than expected on purpose, by why. */
const INTENDED = byExample({
  "heading ids": [
    10, 59, 62, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 86, 89, 90,
    91, 95, 96, 102, 103, 115, 141, 214, 215, 227, 228, 229, 230, 232, 300, 646, 647,
  ],
  highlighting: [142, 143],
  "table scroller": [148, 149, 160, 190, 191],
  "empty link target": [200, 485, 486, 487, 567],
  "image alt": [475],
  sanitising: [
    150, 153, 154, 163, 169, 170, 171, 172, 173, 176, 177, 178, 179, 180, 182, 183, 201, 308,
    309, 491, 500, 524, 536, 597, 598, 599, 601, 613, 614, 615, 616, 617, 625, 626, 627, 628,
    629,
  ],
  "GFM autolinks": [602, 606, 608, 611, 612],
});

function byExample(table: Partial<Record<ReasonName, number[]>>): Record<number, ReasonName[]> {
  const listed: Record<number, ReasonName[]> = {};
  for (const [name, numbers] of Object.entries(table) as Array<[ReasonName, number[]]>) {
    for (const number of numbers) (listed[number] ??= []).push(name);
  }
  return listed;
}

// React's server rendering puts a preload link before each picture; a page drawn in the browser
// has none.
const drawnHtml = (markdown: string) => wholeHtml(markdown).replace(/<link rel="preload" as="image"[^>]*>/g, "");

const counts = { identical: 0, intended: 0 };

describe("the CommonMark examples", () => {
  afterAll(() => {
    console.log(`CommonMark examples: ${counts.identical} drawn as expected, ${counts.intended} with intended differences`);
  });

  it.each(examples.map((example) => [example.number, example.section, example] as const))(
    "draws example %i (%s) as expected, or with its intended differences",
    (number, _section, example) => {
      const drawn = drawnHtml(example.markdown);
      const listed = INTENDED[number];
      if (!listed) {
        expect(normaliseHtml(drawn), example.markdown).toBe(normaliseHtml(example.html));
        counts.identical++;
        return;
      }
      expect(normaliseHtml(drawn), "listed as different, but drawn as expected").not.toBe(normaliseHtml(example.html));
      counts.intended++;
      const applied: Reason[] = listed.map((name) => reasons[name]);
      if (applied.some((reason) => !reason.drawn && !reason.expected)) return;
      // Every listed difference can be taken out: nothing else may differ.
      const undone = applied.reduce((html, reason) => reason.drawn?.(html) ?? html, normaliseHtml(drawn));
      const expected = applied.reduce((html, reason) => reason.expected?.(html) ?? html, example.html);
      expect(normaliseHtml(undone)).toBe(normaliseHtml(expected));
    },
  );

  it.each(examples.map((example) => [example.number, example] as const))(
    "draws example %i block by block exactly as the whole document",
    (_number, example) => {
      const whole = wholeHtml(example.markdown);
      expect(blockHtml(example.markdown, MIN_BLOCK_CHARS)).toBe(whole);
      expect(blockHtml(example.markdown, 0)).toBe(whole);
    },
  );
});
