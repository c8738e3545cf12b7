import type { ChangeSet } from "@codemirror/state";
import type { EditorState, TransactionSpec } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import {
  insertAtCursorSpec,
  insertBlockSpec,
  scrollToLineSpec,
  toggleLinePrefixSpec,
  wrapSelectionSpec,
} from "./handleCommands";
import { markedState, markSelection } from "./markedSelection";

function run(before: string, spec: (state: EditorState) => TransactionSpec): string {
  const state = markedState(before);
  return markSelection(state.update(spec(state)).state);
}

describe("scrollToLine puts the caret at the start of the clamped line", () => {
  const doc = "one\ntwo\nthree|";
  it.each([
    { line: 1, expected: "|one\ntwo\nthree" },
    { line: 2, expected: "one\n|two\nthree" },
    { line: 3, expected: "one\ntwo\n|three" },
    { line: 0, expected: "|one\ntwo\nthree" },
    { line: -4, expected: "|one\ntwo\nthree" },
    { line: 99, expected: "one\ntwo\n|three" },
    { line: 2.7, expected: "one\n|two\nthree" },
    { line: Number.NaN, expected: "|one\ntwo\nthree" },
  ])("line $line", ({ line, expected }) => {
    expect(run(doc, (state) => scrollToLineSpec(state, line))).toBe(expected);
  });
});

describe("insertAtCursor replaces the main selection and leaves the caret after the text", () => {
  it.each([
    { before: "ab|cd", text: "XY", expected: "abXY|cd" },
    { before: "a[bc]d", text: "X", expected: "aX|d" },
    { before: "|", text: "![img](a.png)", expected: "![img](a.png)|" },
    { before: "ab|", text: "", expected: "ab|" },
  ])("$before + $text", ({ before, text, expected }) => {
    expect(run(before, (state) => insertAtCursorSpec(state, text))).toBe(expected);
  });
});

describe("wrapSelection surrounds the selection or a placeholder and selects the inside", () => {
  it.each([
    { before: "say |now", args: ["**", "**", "bold text"], expected: "say **[bold text]**now" },
    { before: "say [word] now", args: ["**", "**", "bold text"], expected: "say **[word]** now" },
    { before: "a|b", args: ["`", "`"], expected: "a`|`b" },
    { before: "[x]", args: ["[", "](https://)", "text"], expected: "[[x]](https://)" },
  ] as { before: string; args: [string, string, string?]; expected: string }[])(
    "$before with $args",
    ({ before, args, expected }) => {
      expect(run(before, (state) => wrapSelectionSpec(state, ...args))).toBe(expected);
    },
  );
});

describe("toggleLinePrefix adds the prefix to every selected line unless all have it", () => {
  it.each([
    { name: "adds to one line", before: "ti|tle", prefix: "# ", expected: "# ti|tle" },
    { name: "removes from one line", before: "# ti|tle", prefix: "# ", expected: "ti|tle" },
    {
      name: "adds to all three lines when only one has it, doubling that one",
      before: "[a\n> b\nc]",
      prefix: "> ",
      expected: "> [a\n> > b\n> c]",
    },
    {
      name: "then removes one prefix from each",
      before: "> [a\n> > b\n> c]",
      prefix: "> ",
      expected: "[a\n> b\nc]",
    },
    {
      name: "counts the lines of the selection's start and end only",
      before: "x\na[a\nb]b\ny",
      prefix: "- ",
      expected: "x\n- a[a\n- b]b\ny",
    },
    { name: "treats an empty line as lacking the prefix", before: "[- a\n\n- b]", prefix: "- ", expected: "- [- a\n- \n- - b]" },
    { name: "moves a caret at the line start past the added prefix", before: "a\n|", prefix: "## ", expected: "a\n## |" },
    { name: "keeps a caret at the line start when the prefix goes", before: "|## a", prefix: "## ", expected: "|a" },
  ])("$name", ({ before, prefix, expected }) => {
    expect(run(before, (state) => toggleLinePrefixSpec(state, prefix))).toBe(expected);
  });

  it("changes all lines in one transaction", () => {
    const spec = toggleLinePrefixSpec(markedState("[a\nb\nc]"), "1. ");
    let inserted = 0;
    (spec.changes as ChangeSet).iterChanges(() => inserted++);
    expect(inserted).toBe(3);
  });
});

describe("insertBlock starts the block on a line of its own", () => {
  it.each([
    { name: "at a line start it inserts as is", before: "a\n|b", text: "---\n", expected: "a\n---\n|b" },
    {
      name: "in the middle of a line it breaks the line first, and the rest follows the block",
      before: "ab|cd",
      text: "| x |",
      expected: "ab\n| x ||cd",
    },
    { name: "at the end of a line it breaks the line first", before: "ab|", text: "---", expected: "ab\n---|" },
    {
      name: "it inserts at the selection's start without replacing the selection",
      before: "a[bc]d",
      text: "X",
      expected: "a\nX|bcd",
    },
    { name: "an empty document counts as a line start", before: "|", text: "# T", expected: "# T|" },
  ])("$name", ({ before, text, expected }) => {
    expect(run(before, (state) => insertBlockSpec(state, text))).toBe(expected);
  });
});
