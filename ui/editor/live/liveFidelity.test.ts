import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeCrepe, resetFakeCrepes } from "./fakeCrepe";
import { createLiveText } from "./liveFidelity";
import { startLiveSession } from "./liveSession";
import type { LiveImageOptions } from "./liveImages";

vi.mock("@milkdown/crepe", async () => (await import("./fakeCrepe")).fakeCrepeModule);
vi.mock("@milkdown/crepe/feature/code-mirror", async () => (await import("./fakeCrepe")).fakeCodeMirrorModule);

// The editor's writing of a body is given as it really comes out of the editor: "-" bullets,
// one-line display math as inline math, escaped brackets.
const CASES = [
  {
    name: "YAML front matter",
    text: "---\ntitle: Field notes\ntags: [demo]\n---\n\n* rope\n\nFirst day.\n",
    frontMatter: "---\ntitle: Field notes\ntags: [demo]\n---\n\n",
    baseline: "- rope\n\nFirst day.\n",
    edited: "- rope\n\nFirst day.q\n",
    expected: "---\ntitle: Field notes\ntags: [demo]\n---\n\n* rope\n\nFirst day.q\n",
  },
  {
    name: "TOML front matter with Windows line endings",
    text: '+++\r\ntags = ["a"]\r\n+++\r\nFirst day.\r\n',
    frontMatter: '+++\r\ntags = ["a"]\r\n+++\r\n',
    baseline: "First day.\n",
    edited: "First day.q\n",
    expected: '+++\r\ntags = ["a"]\r\n+++\r\nFirst day.q\r\n',
  },
  {
    name: "front matter alone",
    text: "---\na: 1\n---",
    frontMatter: "---\na: 1\n---",
    baseline: "",
    edited: "q\n",
    expected: "---\na: 1\n---\nq\n",
  },
  {
    name: "no front matter, one-line display math",
    text: "$$x^2$$\n\nFirst day.\n",
    frontMatter: "",
    baseline: "$x^2$\n\nFirst day.\n",
    edited: "$x^2$\n\nFirst day.q\n",
    expected: "$$x^2$$\n\nFirst day.q\n",
  },
];

describe("createLiveText", () => {
  it.each(CASES)("gives the editor the body without $name", ({ text, frontMatter }) => {
    expect(createLiveText(text).editorText).toBe(text.slice(frontMatter.length));
  });

  it.each(CASES)("gives back the document unchanged for the editor's first writing, with $name", ({ text, baseline }) => {
    const live = createLiveText(text);
    live.start(baseline);
    expect(live.documentText(baseline)).toBe(text);
  });

  it.each(CASES)("keeps what was not edited, with $name", ({ text, baseline, edited, expected, frontMatter }) => {
    const live = createLiveText(text);
    live.start(baseline);
    const result = live.documentText(edited);
    expect(result.startsWith(frontMatter)).toBe(true);
    expect(result).toBe(expected);
  });
});

describe("a live session", () => {
  const images = {} as LiveImageOptions;
  const last = () => FakeCrepe.made[FakeCrepe.made.length - 1]!;
  let container: HTMLElement;

  beforeEach(() => {
    resetFakeCrepes();
    container = document.createElement("div");
    document.body.append(container);
  });
  afterEach(() => container.remove());

  it("reports edits with the front matter and the untouched source, also when stopped before its report", async () => {
    const onMarkdown = vi.fn();
    const text = "---\ntitle: x\n---\n\n$$x^2$$\n\nOne.\n\nTwo.\n";
    const session = startLiveSession(container, { text, images, onMarkdown });
    const editor = last();
    expect(editor.config.defaultValue).toBe("$$x^2$$\n\nOne.\n\nTwo.\n");
    // The editor's own first writing of the body.
    editor.markdown = "$x^2$\n\nOne.\n\nTwo.\n";
    await editor.finishBuilding();

    editor.edit("$x^2$\n\nOne.a\n\nTwo.\n");
    editor.editQuietly("$x^2$\n\nOne.a\n\nTwo.b\n");
    session.stop(true);

    expect(onMarkdown.mock.calls).toEqual([
      ["---\ntitle: x\n---\n\n$$x^2$$\n\nOne.a\n\nTwo.\n"],
      ["---\ntitle: x\n---\n\n$$x^2$$\n\nOne.a\n\nTwo.b\n"],
    ]);
  });
});
