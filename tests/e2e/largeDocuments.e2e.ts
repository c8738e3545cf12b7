// A document of several megabytes is a document like any other: it opens, a word typed into its
// middle reaches the preview, the outline reaches its last heading, and nothing of it is lost.

import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, sleep, useApp } from "./harness";
import { folderFor, openFromTopBar, previewText, put, typeText, waitFor } from "./page";

const WORDS = "orbit moon ring planet comet drift signal window harbour lantern meadow river copper".split(" ");

function paragraph(seed: number, words: number): string {
  const out = Array.from({ length: words }, (_, i) => WORDS[(seed * 7 + i * 13 + ((i * i) % 11)) % WORDS.length]);
  return `${out.join(" ")}.`;
}

// Sections with headings, paragraphs, lists, tasks, code and tables, until `bytes` is reached.
function largeDocument(bytes: number): { text: string; sections: number } {
  const parts = ["# Large notes\n\n"];
  let size = parts[0].length;
  let n = 1;
  for (; size < bytes; n++) {
    const section = [
      `## Section ${n}`,
      "",
      `${paragraph(n, 60)} See [the guide][guide] and *note ${n}*.`,
      "",
      `- [ ] task ${n}`,
      `- ${paragraph(n + 1, 8)}`,
      "",
      "```ts",
      `const value${n} = ${n} * 17;`,
      "```",
      "",
      `| a | b |\n|---|---|\n| ${n} | ${paragraph(n + 2, 3)} |`,
      "",
      "",
    ].join("\n");
    parts.push(section);
    size += section.length;
  }
  parts.push("## The very end\n\nLast words.\n\n[guide]: https://example.com/guide\n");
  return { text: parts.join(""), sections: n - 1 };
}

async function showSidebarTab(a: App, label: string): Promise<void> {
  const tab = a.browser.$('aside [role="tablist"]').$(`button*=${label}`);
  await tab.click();
  await waitFor(`the ${label} tab`, async () => (await tab.getAttribute("aria-selected")) === "true");
}

async function clickOutlineEntry(a: App, title: string): Promise<boolean> {
  const found = await a.browser.execute((wanted: string) => {
    const entry = [...document.querySelectorAll<HTMLButtonElement>('aside nav[aria-label="Outline"] li > button')].find(
      (button) => button.title === wanted,
    );
    entry?.scrollIntoView();
    entry?.click();
    return entry !== undefined;
  }, title);
  return found;
}

/** Where the element with `id` sits below the top of the preview, or null when it is not drawn. */
async function previewOffsetOf(a: App, id: string): Promise<number | null> {
  return a.browser.execute((wanted: string) => {
    const scroller = document.querySelector("article.markdown-body")?.parentElement;
    const target = document.getElementById(wanted);
    if (!scroller || !target) return null;
    return target.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  }, id);
}

describe("a five-megabyte document", () => {
  const app = useApp("large-documents");

  test("opens, takes a word in its middle into the preview, jumps to its last heading, and keeps every character", async () => {
    const a = app();
    const { text, sections } = largeDocument(5 * 1024 * 1024);
    const file = put(path.join(folderFor(a, "large"), "large.md"), text);
    const started = Date.now();
    await openFromTopBar(a, file, 60_000);
    await waitFor("the preview's first screen", async () => (await previewText(a))?.includes("Section 1"), 60_000);
    console.log(`the first screen of the preview after ${Date.now() - started} ms`);
    await waitFor(
      "the whole page",
      async () => (await a.browser.execute(() => document.querySelector("article.markdown-body")?.getAttribute("aria-busy"))) === "false",
      180_000,
    );
    console.log(`the whole page rendered after ${Date.now() - started} ms`);

    // A word at the end of a heading in the middle, typed where the outline puts the caret.
    await showSidebarTab(a, "Outline");
    const middle = Math.floor(sections / 2);
    expect(await clickOutlineEntry(a, `Section ${middle}`)).toBe(true);
    await a.browser.keys(["End"]);
    await typeText(a, " Zqmiddle");
    // The preview draws the part in view: the outline brings the changed heading there.
    await waitFor(
      "the typed word in the preview",
      async () => {
        await clickOutlineEntry(a, `Section ${middle} Zqmiddle`);
        await sleep(500);
        return (await previewText(a))?.includes(`Section ${middle} Zqmiddle`);
      },
      120_000,
    );
    console.log(`the typed word in the preview after ${Date.now() - started} ms`);

    // The page ends below it, so the heading comes as far up as the page lets it: into view.
    // While the page's thread is busy with the long text, a click may land before the page has
    // settled; as a person would, the test clicks again until the heading is there.
    await waitFor(
      "the last heading in view in the preview",
      async () => {
        expect(await clickOutlineEntry(a, "The very end")).toBe(true);
        await sleep(1_500);
        const offset = await previewOffsetOf(a, "user-content-the-very-end");
        const height = await a.browser.execute(() => document.querySelector("article.markdown-body")?.parentElement?.clientHeight ?? 0);
        return offset !== null && offset > -5 && offset + 30 < height;
      },
      90_000,
    );
    expect(await previewText(a)).toContain("Last words.");
    await a.screenshot("large-document-end");

    // The tab holds the whole text with the word in it: saved, it is exactly that.
    await a.browser.execute(() => (document.querySelector('button[aria-label^="Save"]') as HTMLElement).click());
    const expected = text.replace(`## Section ${middle}\n`, `## Section ${middle} Zqmiddle\n`);
    await waitFor("the save", async () => readFileSync(file, "utf8") === expected, 60_000);
  }, 420_000);
});
