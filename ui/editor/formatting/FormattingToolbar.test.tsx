import { undo, undoDepth } from "@codemirror/commands";
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { act, createRef, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render, the } from "../../components/testRender";
import { resetSettingsForTests } from "../../stores/settingsStore";
import { SourceEditor, type SourceEditorHandle } from "../SourceEditor";
import { FormattingToolbar } from "./FormattingToolbar";
import { markText, parseMarkedText } from "./markedText";

// The toolbar above a real source editor, sharing one handle the way the pane does.
function Pane({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  const handle = useRef<SourceEditorHandle>(null);
  return (
    <>
      <FormattingToolbar handle={handle} />
      <SourceEditor ref={handle} docId="doc" value={value} onChange={onChange} />
    </>
  );
}

function mountMarked(marked: string) {
  const { text, from, to } = parseMarkedText(marked);
  const onChange = vi.fn();
  render(<Pane value={text} onChange={onChange} />);
  const view = EditorView.findFromDOM(the(".cm-editor"))!;
  act(() => view.dispatch({ selection: EditorSelection.single(from, to) }));
  return { view, onChange };
}

function button(name: string): HTMLButtonElement {
  return the<HTMLButtonElement>(`[role="toolbar"] button[aria-label="${name}"]`);
}

// What a pointer press does: the button takes the focus, then gets the click.
function click(target: HTMLButtonElement): void {
  act(() => target.focus());
  fire(target, new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
}

function marked(view: EditorView): string {
  const { from, to } = view.state.selection.main;
  return markText({ text: view.state.doc.toString(), from, to });
}

beforeEach(() => {
  resetSettingsForTests();
  // happy-dom fires "selectionchange" synchronously while the focused editor writes its
  // selection into the page, re-entering the editor's update (browsers queue the event).
  const dispatch = document.dispatchEvent.bind(document);
  vi.spyOn(document, "dispatchEvent").mockImplementation((event) =>
    event.type === "selectionchange" ? true : dispatch(event),
  );
});

afterEach(cleanup);

describe("the toolbar's buttons", () => {
  it("are eleven labelled icon buttons in three groups, divided by separators", () => {
    render(<FormattingToolbar handle={createRef<SourceEditorHandle>()} />);
    const toolbar = the('[role="toolbar"]');
    expect(toolbar.getAttribute("aria-label")).toBe("Formatting");

    const parts = [...toolbar.children].map((child) =>
      child.getAttribute("role") === "separator"
        ? "|"
        : [...child.querySelectorAll("button")].map(
            (b) => `${b.getAttribute("aria-label")}:${b.querySelector("svg")!.getAttribute("data-icon")}`,
          ),
    );
    expect(parts).toEqual([
      ["Bold:bold", "Italic:italic", "Strikethrough:strikethrough", "Inline code:code"],
      "|",
      ["Heading:heading", "Bullet list:list", "Numbered list:list-ordered", "Quote:quote"],
      "|",
      ["Link:link", "Table:table", "Horizontal rule:hr"],
    ]);
    expect(toolbar.querySelectorAll('[role="group"]')).toHaveLength(3);
  });

  it("do nothing while no source editor is shown", () => {
    render(<FormattingToolbar handle={createRef<SourceEditorHandle>()} />);
    for (const target of document.querySelectorAll<HTMLButtonElement>('[role="toolbar"] button')) {
      expect(() => click(target)).not.toThrow();
    }
  });
});

describe("each button edits the source editor once, undoably, and hands it the focus", () => {
  const table = "| Column A | Column B |\n| --- | --- |\n| Cell 1 | Cell 2 |\n| Cell 3 | Cell 4 |\n";
  it.each([
    { name: "Bold", before: "say ^now", after: "say **{bold text}**now" },
    { name: "Italic", before: "an {idea}", after: "an *{idea}*" },
    { name: "Strikethrough", before: "a^b", after: "a~~^~~b" },
    { name: "Inline code", before: "run {npm test}", after: "run `{npm test}`" },
    { name: "Heading", before: "# Ti^tle", after: "## # Ti^tle" },
    { name: "Bullet list", before: "{- one\ntwo}", after: "- {- one\n- two}" },
    { name: "Numbered list", before: "{one\ntwo}", after: "1. {one\n1. two}" },
    { name: "Quote", before: "> {a\n> b}", after: "{a\nb}" },
    { name: "Link", before: "^", after: "[{text}](https://)" },
    { name: "Table", before: "Intro^", after: `Intro\n${table}^` },
    { name: "Horizontal rule", before: "ab^cd", after: "ab\n\n---\n^cd" },
  ])("$name", ({ name, before, after }) => {
    const { view, onChange } = mountMarked(before);
    click(button(name));

    expect(marked(view)).toBe(after);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(parseMarkedText(after).text);
    expect(document.activeElement).toBe(view.contentDOM);

    expect(undoDepth(view.state)).toBe(1);
    act(() => void undo(view));
    expect(view.state.doc.toString()).toBe(parseMarkedText(before).text);
  });

  it("two presses are two undo steps", () => {
    const { view } = mountMarked("{word}");
    click(button("Bold"));
    click(button("Italic"));
    expect(marked(view)).toBe("***{word}***");
    act(() => void undo(view));
    expect(view.state.doc.toString()).toBe("**word**");
  });
});
