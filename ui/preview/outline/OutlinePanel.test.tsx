import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { useEditorBridge, type EditorOperations } from "../../stores/editorBridge";
import { text } from "../../text/catalogue";
import { scanHeadings } from "../extractHeadings";
import { OutlinePanel } from "./OutlinePanel";

// The real search, watched, so a test can tell whether the panel ran it again.
vi.mock("../extractHeadings", async (importOriginal) => {
  const original = await importOriginal<typeof import("../extractHeadings")>();
  return { ...original, scanHeadings: vi.fn(original.scanHeadings) };
});

const documents = () => useDocumentStore.getState();

/** Opens a document with `content` and makes it the active one; returns its id. */
function open(content: string, name = "doc"): string {
  let id = "";
  act(() => {
    id = documents().openDocument(`/w/${name}.md`, name, content);
  });
  return id;
}

function entries(): HTMLButtonElement[] {
  return Array.from(document.querySelectorAll<HTMLButtonElement>("nav li > button"));
}

/** What each entry shows: its badge and its label. */
function shown(): [string, string][] {
  return entries().map((button) => {
    const [badge, label] = Array.from(button.children);
    return [badge.textContent ?? "", label.textContent ?? ""];
  });
}

function paragraphs(): string[] {
  return Array.from(document.querySelectorAll("p")).map((p) => p.textContent ?? "");
}

function click(button: HTMLButtonElement): void {
  act(() => button.click());
}

beforeEach(() => {
  resetDocumentsForTests();
  useEditorBridge.getState().clear();
});

afterEach(() => {
  cleanup();
  useEditorBridge.getState().clear();
});

describe("OutlinePanel states", () => {
  it("asks for a document when none is active", () => {
    render(<OutlinePanel />);
    expect(paragraphs()).toEqual([text.outline.noDocument]);
    expect(document.querySelector("nav")).toBeNull();
  });

  it.each([
    ["an empty document", ""],
    ["prose only", "Just a paragraph.\n\nAnother one."],
    ["headings only inside a fence", "```\n# not a heading\n```"],
    ["setext and unspaced headings", "Title\n=====\n#NoSpace"],
  ])("explains how to add headings for %s", (_name, content) => {
    open(content);
    render(<OutlinePanel />);
    expect(paragraphs()).toEqual([text.outline.empty, text.outline.emptyHint]);
    expect(document.querySelector("nav")).toBeNull();
  });

  it("lists every heading in source order inside a labelled navigation list", () => {
    open("# Guide\n\nIntro text\n\n## Install\n### On Linux\n## Use");
    render(<OutlinePanel />);
    const nav = document.querySelector("nav")!;
    expect(nav.getAttribute("aria-label")).toBe(text.sidebar.outline);
    expect(nav.querySelectorAll("ul > li")).toHaveLength(4);
    expect(shown().map(([, label]) => label)).toEqual(["Guide", "Install", "On Linux", "Use"]);
    expect(paragraphs()).toEqual([]);
  });

  it("follows the active document: its edits, a switch of tab and the last tab closing", () => {
    const first = open("# First", "first");
    const second = open("# Second", "second");
    render(<OutlinePanel />);
    expect(shown()).toEqual([["H1", "Second"]]);

    act(() => documents().setContent(second, "# Second\n## Added"));
    expect(shown()).toEqual([["H1", "Second"], ["H2", "Added"]]);

    act(() => documents().setActive(first));
    expect(shown()).toEqual([["H1", "First"]]);

    act(() => documents().setContent(first, "no headings left"));
    expect(paragraphs()).toEqual([text.outline.empty, text.outline.emptyHint]);

    act(() => {
      documents().closeDocument(first);
      documents().closeDocument(second);
    });
    expect(paragraphs()).toEqual([text.outline.noDocument]);
  });

  it("extracts the headings again only when the text changes", () => {
    const id = open("# One");
    const extract = vi.mocked(scanHeadings);
    extract.mockClear();
    const { rerender } = render(<OutlinePanel />);
    expect(extract).toHaveBeenCalledTimes(1);

    rerender(<OutlinePanel />);
    act(() => documents().setMode(id, "source"));
    open("# Other", "other");
    act(() => documents().setActive(id));
    expect(extract.mock.calls.map(([content]) => content)).toEqual(["# One", "# Other", "# One"]);

    act(() => documents().setContent(id, "# One\n# Two"));
    expect(extract).toHaveBeenLastCalledWith("# One\n# Two", null, 0);
    expect(shown().map(([, label]) => label)).toEqual(["One", "Two"]);
  });
});

describe("OutlinePanel entries", () => {
  it.each([1, 2, 3, 4, 5, 6])("shows a level-%i heading with its badge and indentation", (level) => {
    open(`${"#".repeat(level)} Heading`);
    render(<OutlinePanel />);
    const [button] = entries();
    expect(shown()).toEqual([[`H${level}`, "Heading"]]);
    expect(button.style.getPropertyValue("--level")).toBe(String(level - 1));
  });

  it("marks only the badges of level-1 headings for the accent colour", () => {
    open("# One\n## Two\n# Three\n###### Six");
    render(<OutlinePanel />);
    const marked = entries().map((button) => button.firstElementChild!.className);
    const accent = marked[0].split(" ").find((name) => !marked[1].split(" ").includes(name));
    expect(accent).toBeDefined();
    expect(marked.map((names) => names.split(" ").includes(accent!))).toEqual([true, false, true, false]);
  });

  it("shows the text as written, inline syntax included, and names it in the tooltip", () => {
    open("# **Bold** move #\n## `code` and [a link](x.md)");
    render(<OutlinePanel />);
    expect(entries().map((button) => button.title)).toEqual(["**Bold** move", "`code` and [a link](x.md)"]);
    expect(shown().map(([, label]) => label)).toEqual(["**Bold** move", "`code` and [a link](x.md)"]);
  });

  it("offers each entry as a plain button that never submits a form", () => {
    open("# One\n## Two");
    render(<OutlinePanel />);
    expect(entries().map((button) => button.type)).toEqual(["button", "button"]);
  });
});

describe("OutlinePanel jumps", () => {
  /** Registers recording operations and returns the calls in the order they happened. */
  function recordBridge(operations: (keyof EditorOperations)[] = ["scrollToLine", "scrollToSlug"]) {
    const calls: [string, unknown][] = [];
    const record = (name: string) => (value: unknown) => void calls.push([name, value]);
    useEditorBridge.getState().register(Object.fromEntries(operations.map((name) => [name, record(name)])));
    return calls;
  }

  const DOCUMENT = [
    "# Intro", // 1
    "", // 2
    "```", // 3
    "# inside a fence", // 4
    "```", // 5
    "## Intro", // 6
    "Text", // 7
    "### Intro", // 8
    "#### Hello, World!", // 9
    "## Ünïcödé Tëst", // 10
  ].join("\n");

  it.each([
    [0, 1, "intro"],
    [1, 6, "intro-1"],
    [2, 8, "intro-2"],
    [3, 9, "hello-world"],
    [4, 10, "ünïcödé-tëst"],
  ])("entry %i moves the editor to line %i, then the preview to %j", (index, line, slug) => {
    open(DOCUMENT);
    render(<OutlinePanel />);
    const calls = recordBridge();
    click(entries()[index]);
    expect(calls).toEqual([
      ["scrollToLine", line],
      ["scrollToSlug", slug],
    ]);
  });

  it.each([
    ["only the source editor", ["scrollToLine"], [["scrollToLine", 2]]],
    ["only the preview", ["scrollToSlug"], [["scrollToSlug", "two"]]],
    ["nothing", [], []],
  ] as const)("calls just what is registered when the pane offers %s", (_name, registered, expected) => {
    open("# One\n## Two");
    render(<OutlinePanel />);
    const calls = recordBridge([...registered]);
    click(entries()[1]);
    expect(calls).toEqual(expected);
  });

  it("uses the operations registered at the time of the click", () => {
    open("# One");
    render(<OutlinePanel />);
    const before = recordBridge();
    const after = recordBridge();
    click(entries()[0]);
    expect(before).toEqual([]);
    expect(after).toEqual([
      ["scrollToLine", 1],
      ["scrollToSlug", "one"],
    ]);
  });
});
