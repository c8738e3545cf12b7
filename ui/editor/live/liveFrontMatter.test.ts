import { Crepe } from "@milkdown/crepe";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { commonMarkText, frontMatterCases } from "../../test/frontMatterCases";
import { createLiveText } from "./liveFidelity";

// The real live editor, so that its own writing of each text is the one checked.
describe("the live editor on texts that open, or seem to open, with front matter", () => {
  let root: HTMLElement;
  beforeAll(() => {
    root = document.createElement("div");
    document.body.append(root);
  });
  afterAll(() => root.remove());

  /** The live text of `text`, started with the editor's writing of what it is given. */
  async function open(text: string) {
    const live = createLiveText(text);
    const editor = new Crepe({ root, defaultValue: live.editorText });
    await editor.create();
    const baseline = editor.getMarkdown();
    await editor.destroy();
    live.start(baseline);
    return { live, baseline };
  }

  it.each([...frontMatterCases, ["the whole CommonMark text", commonMarkText, commonMarkText.slice(0, commonMarkText.indexOf("\n...\n") + 5)] as const])(
    "gives the editor all but the front matter of %s, and gets the text back unchanged",
    async (_name, text, frontMatter) => {
      const { live, baseline } = await open(text);
      const setAside = text.slice(0, text.length - live.editorText.length);
      expect(text.endsWith(live.editorText)).toBe(true);
      expect(setAside.startsWith(frontMatter ?? "")).toBe(true);
      expect(setAside.slice((frontMatter ?? "").length).trim()).toBe("");
      expect(live.documentText(baseline)).toBe(text);
      // A paragraph added at the end leaves everything before it as it was.
      const added = live.documentText(`${baseline}\nAdded.\n`);
      expect(added.startsWith(text.trimEnd())).toBe(true);
      expect(added.endsWith("Added.\n")).toBe(true);
    },
    30_000,
  );

  it("keeps a rule and heading after the front matter as Markdown when the heading is edited", async () => {
    const text = "---\na: 1\n---\n---\nb: 2\n---\n\nText.\n";
    const { live, baseline } = await open(text);
    const edited = live.documentText(baseline.replace("b: 2", "b: 2 and more"));
    expect(edited.startsWith("---\na: 1\n---\n---\n")).toBe(true);
    expect(edited).toContain("b: 2 and more");
    expect(edited).not.toMatch(/---\S/);
    expect(edited.endsWith("\n\nText.\n")).toBe(true);
  });
});
