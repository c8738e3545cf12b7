// One keystroke in Live changes the document by that keystroke and nothing else: documents full
// of what the live editor cannot show as written (front matter, one-line display math, raw HTML,
// footnotes, reference links, aligned tables, tasks, fences with info strings, nested lists) are
// opened in Live in the real application, given one key at the end of a paragraph, and read
// back in the split view. Their preview must match the preview of the original with the same
// key typed in the source, and their front matter must keep every byte.

import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, useApp } from "./harness";
import {
  activeTab,
  caretAtEndOfLiveBlock,
  chooseMode,
  editorText,
  folderFor,
  liveEditorShows,
  openFromTopBar,
  put,
  typeText,
  waitFor,
} from "./page";

/** The key typed in Live. */
const KEY = "q";

interface Case {
  name: string;
  text: string;
  /** The paragraph the key is typed at the end of, as the live editor shows it. */
  paragraph: string;
  /** The live editor's element holding the paragraph. */
  selector?: string;
  /** The source the paragraph ends with; the key lands after its last occurrence. */
  sourceEnd?: string;
  /** The front matter block, whose bytes must survive. */
  frontMatter?: string;
  /** A picture of the split view after the edit is taken under this name. */
  picture?: string;
}

const CORPUS: Case[] = [
  {
    name: "YAML front matter",
    picture: "live-fidelity-front-matter",
    frontMatter: "---\ntitle: Field notes\ntags: [demo]\n---\n",
    text: "---\ntitle: Field notes\ntags: [demo]\n---\n\n# Field notes\n\nFirst day on the ridge.\n",
    paragraph: "First day on the ridge.",
  },
  {
    name: "TOML front matter",
    frontMatter: '+++\ntitle = "Field notes"\ntags = ["demo", "alps"]\n+++\n',
    text: '+++\ntitle = "Field notes"\ntags = ["demo", "alps"]\n+++\n\nFirst day on the ridge.\n',
    paragraph: "First day on the ridge.",
  },
  {
    name: "display and inline math",
    text:
      "The area is\n\n$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$\n\nand the sum\n\n$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\n$$\n\n" +
      "with $a^2 + b^2 = c^2$ inline.\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "raw HTML blocks and inline HTML",
    text:
      '<div align="center">\n  <b>Summit log</b>\n</div>\n\nPress <kbd>Ctrl</kbd>+<kbd>S</kbd> to save.\n\n' +
      "<details>\n<summary>More</summary>\n\nHidden **text**.\n\n</details>\n\n<!-- a note to self -->\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "footnote references and definitions",
    text: "Glaciers retreat[^ice] every year[^2].\n\n[^ice]: Measured since 1850.\n[^2]: See the survey.\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "reference-style links and their definitions",
    text:
      'Read [the survey][survey] and [Maps][].\n\n![Ridge at dusk][pic]\n\n[survey]: https://example.com/survey "Survey"\n' +
      "[maps]: https://example.com/maps\n[pic]: ridge.png\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "a table with aligned columns",
    text: "| Peak | Height | Rank |\n|:-----|-------:|:----:|\n| Eiger | 3967 | 2 |\n| Mönch | 4107 | 1 |\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "task lists",
    text: "* [ ] pack the rope\n* [x] check the weather\n\n\n1. [ ] numbered task\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "fences with info strings",
    text:
      '```js title="pace.js" {2}\nconst pace = 4;\nconst rest = 1;\n```\n\n~~~python\nprint("tilde")\n~~~\n\n' +
      "````md\n```inner```\n````\n\nThat is all.\n",
    paragraph: "That is all.",
  },
  {
    name: "nested lists, typed inside an item",
    text: "* fruit\n  * apple\n    1. green\n    2. red\n* veg\n\n1) one\n2) two\n\nThat is all.\n",
    paragraph: "red",
    selector: "li p",
  },
];

/** `text` with the key typed at the end of its last `sourceEnd`. */
function typedInSource(text: string, sourceEnd: string): string {
  const at = text.lastIndexOf(sourceEnd);
  if (at < 0) throw new Error(`the text has no ${JSON.stringify(sourceEnd)}`);
  const end = at + sourceEnd.length;
  return text.slice(0, end) + KEY + text.slice(end);
}

async function previewHtml(a: App): Promise<string> {
  return a.browser.execute(() => document.querySelector("article.markdown-body")?.innerHTML ?? "");
}

/** Replaces the source editor's whole text, as typing it there would. */
async function setSourceText(a: App, text: string): Promise<void> {
  await a.browser.execute((next: string) => {
    const content = document.querySelector(".cm-content") as Element & {
      cmTile?: { root?: { view?: { state: { doc: { length: number } }; dispatch(spec: unknown): void } } };
    };
    const view = content.cmTile!.root!.view!;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: next } });
  }, text);
}

/** The preview once it has rendered `text` (and stopped changing). */
async function previewOf(a: App, text: string): Promise<string> {
  await setSourceText(a, text);
  await waitFor("the source to take the text", async () => (await editorText(a)) === text);
  let last = "";
  return waitFor("the preview to come to rest", async () => {
    const now = await previewHtml(a);
    const settled = now === last && now !== "";
    last = now;
    return settled ? now : undefined;
  }, 10_000);
}

describe("one keystroke in Live", () => {
  const app = useApp("live-fidelity");

  test.each(CORPUS)("changes nothing else in a document with $name", async (entry) => {
    const a = app();
    const { text, paragraph, selector = "p", sourceEnd = paragraph, frontMatter, picture } = entry;
    const folder = folderFor(a, `case-${CORPUS.indexOf(entry)}`);
    const file = put(path.join(folder, "notes.md"), text);
    await openFromTopBar(a, file);

    await chooseMode(a, "Live");
    await liveEditorShows(a, paragraph);
    await caretAtEndOfLiveBlock(a, selector, paragraph);
    await typeText(a, KEY);
    await waitFor("the dirty dot", async () => (await activeTab(a))?.dirty, 10_000);

    await chooseMode(a, "Split");
    const expected = typedInSource(text, sourceEnd);
    const result = await waitFor("the key in the source", async () => {
      const now = await editorText(a);
      return now !== null && now !== text ? now : undefined;
    }, 10_000);
    // Autosave writes what the live editor left.
    await waitFor("the autosave", async () => readFileSync(file, "utf8") === result, 10_000);
    if (picture) await a.screenshot(picture);

    if (frontMatter) expect(result.startsWith(frontMatter), `front matter kept in ${JSON.stringify(result)}`).toBe(true);
    const resultPreview = await previewOf(a, result);
    const expectedPreview = await previewOf(a, expected);
    expect(resultPreview).toBe(expectedPreview);
    // What the person did not touch keeps its source, not only its look.
    expect(result).toBe(expected);
  });
});
