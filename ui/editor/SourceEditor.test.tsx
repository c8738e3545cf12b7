import { redo, undo, undoDepth } from "@codemirror/commands";
import { EditorSelection, StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { act, createRef, StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../components/testRender";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { SourceEditor, type SourceEditorHandle, type SourceEditorProps } from "./SourceEditor";
import styles from "./SourceEditor.module.css";
import { flushPendingEdits, hasPendingEdits } from "../stores/pendingEdits";
import { SOURCE_EDITOR_LABEL } from "./sourceEditor/configuration";
import { IMMEDIATE_REPORT_CHARS } from "./sourceEditor/textReports";
import { markSelection, parseMarked } from "./sourceEditor/markedSelection";

type Props = Omit<SourceEditorProps, "ref">;

// Mounts the editor the way the pane does and keeps its props, so a test can change one of them.
function mount(initial: Partial<Props> = {}) {
  const ref = createRef<SourceEditorHandle>();
  let props: Props = { docId: "a", value: "", onChange: vi.fn(), ...initial };
  const rendered = render(<SourceEditor ref={ref} {...props} />);
  const handle = ref.current!;
  const view = handle.getView()!;
  return {
    handle,
    view,
    container: rendered.container.firstElementChild as HTMLElement,
    get props() {
      return props;
    },
    update(next: Partial<Props>) {
      props = { ...props, ...next };
      rendered.rerender(<SourceEditor ref={ref} {...props} />);
    },
    unmount: rendered.unmount,
  };
}

// Puts a marked text (see markedSelection) into the editor as its starting document.
function mountMarked(marked: string, initial: Partial<Props> = {}) {
  const { doc, selection } = parseMarked(marked);
  const editor = mount({ ...initial, value: doc });
  act(() => editor.view.dispatch({ selection }));
  return editor;
}

// What a keystroke does: a user edit at the selection.
function type(view: EditorView, text: string): void {
  act(() => view.dispatch({ ...view.state.replaceSelection(text), userEvent: "input.type" }));
}

// A user edit other than typing, such as a paste.
function paste(view: EditorView, text: string): void {
  act(() => view.dispatch({ ...view.state.replaceSelection(text), userEvent: "input.paste" }));
}

function press(view: EditorView, key: string, init: KeyboardEventInit = {}): void {
  fire(view.contentDOM, new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
}

function text(view: EditorView): string {
  return view.state.doc.toString();
}

// Collects the positions the editor is asked to centre vertically.
function recordCentring(view: EditorView): number[] {
  const heads: number[] = [];
  act(() =>
    view.dispatch({
      effects: StateEffect.appendConfig.of(
        EditorView.updateListener.of((update) => {
          for (const tr of update.transactions) {
            for (const effect of tr.effects) {
              const target = effect.value as { y?: unknown; range?: { head: number } } | null;
              if (target?.y === "center" && target.range) heads.push(target.range.head);
            }
          }
        }),
      ),
    }),
  );
  return heads;
}

beforeEach(() => {
  resetSettingsForTests();
  // happy-dom fires "selectionchange" synchronously while the focused editor writes its
  // selection into the page, re-entering the editor's update (browsers queue the event). These
  // tests set every selection through the editor, so the page's echo of it is dropped.
  const dispatch = document.dispatchEvent.bind(document);
  vi.spyOn(document, "dispatchEvent").mockImplementation((event) =>
    event.type === "selectionchange" ? true : dispatch(event),
  );
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("edits in the editor are reported", () => {
  it("reports the whole new text once per edit, to the latest callback", () => {
    const first = vi.fn();
    const editor = mount({ value: "# Title\n", onChange: first });
    act(() => editor.view.dispatch({ selection: { anchor: 8 } }));
    paste(editor.view, "a");
    expect(first).toHaveBeenCalledExactlyOnceWith("# Title\na");

    const second = vi.fn();
    editor.update({ value: "# Title\na", onChange: second });
    paste(editor.view, "b");
    expect(second).toHaveBeenCalledExactlyOnceWith("# Title\nab");
    expect(first).toHaveBeenCalledTimes(1);
  });

  it("keeps one editor while the owner echoes every keystroke back", () => {
    const editor = mount({ value: "" });
    for (const key of "hello") {
      type(editor.view, key);
      editor.update({ value: text(editor.view), onChange: vi.fn() });
    }
    expect(editor.handle.getView()).toBe(editor.view);
    expect(text(editor.view)).toBe("hello");
    // The five keystrokes are still there to undo: the echoes never rebuilt the state.
    expect(undoDepth(editor.view.state)).toBeGreaterThan(0);
  });

  it("leaves exactly one working editor after React's double mount in strict mode", () => {
    const ref = createRef<SourceEditorHandle>();
    const onChange = vi.fn();
    const { container } = render(
      <StrictMode>
        <SourceEditor ref={ref} docId="a" value="x" onChange={onChange} />
      </StrictMode>,
    );
    expect(container.querySelectorAll(".cm-editor")).toHaveLength(1);
    act(() => ref.current!.insertAtCursor("y"));
    expect(onChange).toHaveBeenCalledExactlyOnceWith("yx");
  });

  it("selection changes alone are not reported", () => {
    const editor = mount({ value: "abc" });
    act(() => editor.view.dispatch({ selection: { anchor: 2 } }));
    expect(editor.props.onChange).not.toHaveBeenCalled();
  });
});

describe("typed text", () => {
  it.each([
    ["a short text", "# Short\n"],
    ["a long text", `# Long\n${"word ".repeat(IMMEDIATE_REPORT_CHARS / 5)}\n`],
  ])("of %s is handed over after the frame that shows the keystroke, with every keystroke in it", async (_name, value) => {
    const editor = mount({ value });
    type(editor.view, "a");
    type(editor.view, "b");
    expect(editor.props.onChange).not.toHaveBeenCalled();
    expect(hasPendingEdits()).toBe(true);
    await act(() => vi.waitFor(() => expect(editor.props.onChange).toHaveBeenCalled(), { timeout: 2_000 }));
    expect(editor.props.onChange).toHaveBeenCalledExactlyOnceWith(`ab${value}`);
    expect(hasPendingEdits()).toBe(false);
  });
});

describe("a long text", () => {
  const long = `# Long\n${"word ".repeat(IMMEDIATE_REPORT_CHARS / 5)}\n`;

  it("is handed over after the frame even when it was not typed", async () => {
    const editor = mount({ value: long });
    paste(editor.view, "a");
    expect(editor.props.onChange).not.toHaveBeenCalled();
    await act(() => vi.waitFor(() => expect(editor.props.onChange).toHaveBeenCalled(), { timeout: 2_000 }));
    expect(editor.props.onChange).toHaveBeenCalledExactlyOnceWith(`a${long}`);
  });

  it("is handed over at once to a flow that reads the document", () => {
    const editor = mount({ value: long });
    type(editor.view, "a");
    flushPendingEdits();
    expect(editor.props.onChange).toHaveBeenCalledExactlyOnceWith(`a${long}`);
  });

  it("goes to the document it was typed in when another document is shown, or the editor closes", () => {
    const first = vi.fn();
    const editor = mount({ docId: "a", value: long, onChange: first });
    type(editor.view, "a");
    const second = vi.fn();
    editor.update({ docId: "b", value: "other", onChange: second });
    expect(first).toHaveBeenCalledExactlyOnceWith(`a${long}`);
    expect(text(editor.view)).toBe("other");

    editor.update({ value: long });
    type(editor.view, "b");
    editor.unmount();
    expect(second).toHaveBeenCalledExactlyOnceWith(`b${long}`);
    expect(first).toHaveBeenCalledTimes(1);
  });
});

describe("an outside text replaces the editor's text", () => {
  it("is written in at once when the user has not typed, and not reported back", () => {
    const editor = mount({ value: "- [ ] task" });
    editor.update({ value: "- [x] task" });
    expect(text(editor.view)).toBe("- [x] task");
    expect(editor.props.onChange).not.toHaveBeenCalled();
  });

  it("keeps the caret where the texts agree", () => {
    const editor = mountMarked("- [ ] one\n- [ ] two|");
    editor.update({ value: "- [x] one\n- [ ] two" });
    expect(markSelection(editor.view.state)).toBe("- [x] one\n- [ ] two|");
  });

  it("is one undo step of its own, even right between keystrokes", () => {
    vi.useFakeTimers();
    const editor = mountMarked("draft|");
    type(editor.view, "!");
    editor.update({ value: "draft!" });
    // Past the guard, but soon enough that the history would join adjacent typing into one step.
    vi.advanceTimersByTime(250);
    editor.update({ value: "draft!\n- [x] done" });
    vi.advanceTimersByTime(50);
    type(editor.view, "?");
    expect(text(editor.view)).toBe("draft!?\n- [x] done");

    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("draft!\n- [x] done");
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("draft!");
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("draft");
    act(() => void redo(editor.view));
    act(() => void redo(editor.view));
    expect(text(editor.view)).toBe("draft!\n- [x] done");
  });

  it.each([0, 50, 199])("arriving %i ms after a keystroke, waits until 200 ms after it", (delay) => {
    vi.useFakeTimers();
    const editor = mountMarked("text|");
    type(editor.view, "s");
    editor.update({ value: "texts" });
    vi.advanceTimersByTime(delay);
    editor.update({ value: "from disk" });
    expect(text(editor.view)).toBe("texts");

    act(() => vi.advanceTimersByTime(199 - delay));
    expect(text(editor.view)).toBe("texts");
    act(() => vi.advanceTimersByTime(1));
    expect(text(editor.view)).toBe("from disk");
  });

  it("is overtaken by a keystroke made while it waits: the editor keeps the keystroke and hands the outside text back", () => {
    vi.useFakeTimers();
    const overtaken = vi.fn();
    const editor = mountMarked("|", { onOvertaken: overtaken });
    type(editor.view, "a");
    vi.advanceTimersByTime(100);
    editor.update({ value: "from disk" });
    vi.advanceTimersByTime(50);
    expect(overtaken).not.toHaveBeenCalled();
    type(editor.view, "b");

    expect(overtaken).toHaveBeenCalledExactlyOnceWith("from disk");
    act(() => vi.advanceTimersByTime(1000));
    expect(text(editor.view)).toBe("ab");
  });

  it("is dropped when the owner takes the user's later text instead", () => {
    vi.useFakeTimers();
    const editor = mountMarked("|");
    type(editor.view, "a");
    editor.update({ value: "a" });
    vi.advanceTimersByTime(50);
    editor.update({ value: "from disk" });
    vi.advanceTimersByTime(50);
    type(editor.view, "b");
    editor.update({ value: "ab" });

    act(() => vi.advanceTimersByTime(1000));
    expect(text(editor.view)).toBe("ab");
  });

  it("is applied after 200 ms quiet without waiting", () => {
    vi.useFakeTimers();
    const editor = mountMarked("|");
    type(editor.view, "a");
    editor.update({ value: "a" });
    vi.advanceTimersByTime(200);
    editor.update({ value: "from disk" });
    expect(text(editor.view)).toBe("from disk");
  });
});

describe("another document starts over", () => {
  it("with the new text and an empty undo history", () => {
    const editor = mountMarked("first|", { docId: "a" });
    type(editor.view, " doc");
    editor.update({ docId: "b", value: "second doc" });

    expect(text(editor.view)).toBe("second doc");
    expect(undoDepth(editor.view.state)).toBe(0);
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("second doc");
    expect(editor.props.onChange).toHaveBeenCalledTimes(1);
  });

  it("in the same view, which keeps serving the handle", () => {
    const editor = mount({ docId: "a", value: "first" });
    editor.update({ docId: "b", value: "second" });
    expect(editor.handle.getView()).toBe(editor.view);
    act(() => editor.handle.insertAtCursor("> "));
    expect(text(editor.view)).toBe("> second");
  });

  it("and forgets an outside text still waiting for the previous document", () => {
    vi.useFakeTimers();
    const editor = mountMarked("first|", { docId: "a" });
    type(editor.view, "!");
    editor.update({ value: "reloaded first" });
    editor.update({ docId: "b", value: "second" });
    act(() => vi.advanceTimersByTime(1000));
    expect(text(editor.view)).toBe("second");
  });

  it("but keeps the same document's history when only its text changes", () => {
    const editor = mountMarked("x|", { docId: "a" });
    type(editor.view, "y");
    editor.update({ docId: "a", value: "xy" });
    expect(undoDepth(editor.view.state)).toBe(1);
  });
});

describe("a changed setting reconfigures the running editor", () => {
  it.each([
    {
      setting: "the theme",
      change: () => useSettingsStore.getState().setTheme("dark"),
      check: (view: EditorView) => expect(view.state.facet(EditorView.darkTheme)).toBe(true),
    },
    {
      setting: "the font size",
      change: () => useSettingsStore.getState().setEditorFontSize(20),
      check: (view: EditorView) => expect(view.dom.getAttribute("data-font-size")).toBe("20"),
    },
    {
      setting: "spell check",
      change: () => useSettingsStore.getState().setSpellCheck(true),
      check: (view: EditorView) => expect(view.contentDOM.getAttribute("spellcheck")).toBe("true"),
    },
    {
      setting: "focus mode",
      change: () => useSettingsStore.getState().setFocusMode(true),
      check: (view: EditorView) => expect(view.dom.parentElement!.classList).toContain(styles.focus),
    },
  ])("$setting keeps text, selection and history", ({ change, check }) => {
    useSettingsStore.getState().setTheme("light");
    const editor = mountMarked("one\ntwo|");
    type(editor.view, "!");
    act(() => editor.view.dispatch({ selection: EditorSelection.single(1, 5) }));

    act(change);

    check(editor.view);
    expect(editor.handle.getView()).toBe(editor.view);
    expect(markSelection(editor.view.state)).toBe("o[ne\nt]wo!");
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("one\ntwo");
  });

  it("follows the theme back and forth", () => {
    useSettingsStore.getState().setTheme("dark");
    const editor = mount({ value: "x" });
    expect(editor.view.state.facet(EditorView.darkTheme)).toBe(true);
    act(() => useSettingsStore.getState().setTheme("light"));
    expect(editor.view.state.facet(EditorView.darkTheme)).toBe(false);
  });
});

describe("text services of the editable area", () => {
  it.each([
    { spellCheck: false, spellcheck: "false", autocorrect: "off" },
    { spellCheck: true, spellcheck: "true", autocorrect: "on" },
  ])("with spell check $spellCheck: spellcheck $spellcheck, autocorrect $autocorrect", (row) => {
    useSettingsStore.getState().setSpellCheck(row.spellCheck);
    const editor = mount({ value: "teh" });
    expect(editor.view.contentDOM.getAttribute("spellcheck")).toBe(row.spellcheck);
    expect(editor.view.contentDOM.getAttribute("autocorrect")).toBe(row.autocorrect);

    act(() => useSettingsStore.getState().setSpellCheck(!row.spellCheck));
    expect(editor.view.contentDOM.getAttribute("spellcheck")).toBe(row.spellCheck ? "false" : "true");
    expect(editor.view.contentDOM.getAttribute("autocorrect")).toBe(row.spellCheck ? "off" : "on");
  });

  it("labels the editable area", () => {
    const editor = mount();
    expect(editor.view.contentDOM.getAttribute("aria-label")).toBe(SOURCE_EDITOR_LABEL);
  });
});

describe("focus mode", () => {
  it("marks the container while on", () => {
    const editor = mount({ value: "x" });
    expect(editor.container.classList).toContain(styles.sourceEditor);
    expect(editor.container.classList).not.toContain(styles.focus);
    act(() => useSettingsStore.getState().setFocusMode(true));
    expect(editor.container.classList).toContain(styles.focus);
    act(() => useSettingsStore.getState().setFocusMode(false));
    expect(editor.container.classList).not.toContain(styles.focus);
  });

  it("centres the caret on the next frame after a selection or text change", () => {
    vi.useFakeTimers();
    useSettingsStore.getState().setFocusMode(true);
    const editor = mount({ value: "one\ntwo\nthree" });
    const centred = recordCentring(editor.view);

    act(() => editor.view.dispatch({ selection: { anchor: 5 } }));
    expect(centred).toEqual([]);
    act(() => vi.advanceTimersToNextFrame());
    expect(centred).toEqual([5]);

    type(editor.view, "x");
    act(() => vi.advanceTimersToNextFrame());
    expect(centred).toEqual([5, 6]);
  });

  it("scrolls once for several changes within one frame, to the latest caret", () => {
    vi.useFakeTimers();
    useSettingsStore.getState().setFocusMode(true);
    const editor = mount({ value: "one\ntwo\nthree" });
    const centred = recordCentring(editor.view);
    act(() => editor.view.dispatch({ selection: { anchor: 1 } }));
    act(() => editor.view.dispatch({ selection: { anchor: 9 } }));
    act(() => vi.advanceTimersToNextFrame());
    expect(centred).toEqual([9]);
  });

  it("leaves the scrolling alone when off, also after it was switched off", () => {
    vi.useFakeTimers();
    useSettingsStore.getState().setFocusMode(true);
    const editor = mount({ value: "one\ntwo\nthree" });
    const centred = recordCentring(editor.view);
    act(() => editor.view.dispatch({ selection: { anchor: 5 } }));
    act(() => useSettingsStore.getState().setFocusMode(false));
    act(() => vi.advanceTimersToNextFrame());
    act(() => editor.view.dispatch({ selection: { anchor: 9 } }));
    act(() => vi.advanceTimersToNextFrame());
    expect(centred).toEqual([]);
  });
});

describe("keys", () => {
  it.each([
    { name: "Tab indents the line", before: "- it|em", key: "Tab", shift: false, after: "  - it|em" },
    { name: "Shift-Tab outdents the line", before: "  - it|em", key: "Tab", shift: true, after: "- it|em" },
    { name: "Tab indents every selected line", before: "[a\nb]", key: "Tab", shift: false, after: "  [a\n  b]" },
  ])("$name", ({ before, key, shift, after }) => {
    const editor = mountMarked(before);
    press(editor.view, key, { shiftKey: shift });
    expect(markSelection(editor.view.state)).toBe(after);
    expect(editor.props.onChange).toHaveBeenLastCalledWith(parseMarked(after).doc);
  });

  it("Enter continues a list item", () => {
    const editor = mountMarked("- one|");
    press(editor.view, "Enter");
    expect(markSelection(editor.view.state)).toBe("- one\n- |");
  });

  it("Mod-F opens the search panel at the top of the editor", () => {
    const editor = mount({ value: "find me" });
    const mod = /Mac/.test(navigator.platform) ? { metaKey: true } : { ctrlKey: true };
    press(editor.view, "f", mod);
    expect(editor.view.dom.querySelector(".cm-panels-top .cm-search")).not.toBeNull();
  });
});

describe("the handle's operations on a running editor", () => {
  it.each([
    { op: "insertAtCursor", before: "a[b]c", run: (h: SourceEditorHandle) => h.insertAtCursor("XY"), after: "aXY|c" },
    {
      op: "wrapSelection with a placeholder",
      before: "a |b",
      run: (h: SourceEditorHandle) => h.wrapSelection("**", "**", "bold text"),
      after: "a **[bold text]**b",
    },
    {
      op: "wrapSelection around a word",
      before: "a [word] b",
      run: (h: SourceEditorHandle) => h.wrapSelection("**", "**", "bold text"),
      after: "a **[word]** b",
    },
    {
      op: "toggleLinePrefix",
      before: "[a\n> b\nc]",
      run: (h: SourceEditorHandle) => h.toggleLinePrefix("> "),
      after: "> [a\n> > b\n> c]",
    },
    { op: "insertBlock", before: "ab|cd", run: (h: SourceEditorHandle) => h.insertBlock("---\n"), after: "ab\n---\n|cd" },
  ])("$op changes the text as one undoable, reported edit and focuses the editor", ({ before, run, after }) => {
    const editor = mountMarked(before);
    act(() => run(editor.handle));

    expect(markSelection(editor.view.state)).toBe(after);
    expect(editor.props.onChange).toHaveBeenCalledExactlyOnceWith(parseMarked(after).doc);
    expect(document.activeElement).toBe(editor.view.contentDOM);
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe(parseMarked(before).doc);
  });

  it.each([
    { line: 2, caret: "one\n|two\nthree" },
    { line: 0, caret: "|one\ntwo\nthree" },
    { line: -3, caret: "|one\ntwo\nthree" },
    { line: 42, caret: "one\ntwo\n|three" },
  ])("scrollToLine($line) moves the caret to that line's start and focuses", ({ line, caret }) => {
    const editor = mountMarked("one\ntwo\nthree|");
    act(() => editor.handle.scrollToLine(line));
    expect(markSelection(editor.view.state)).toBe(caret);
    expect(document.activeElement).toBe(editor.view.contentDOM);
    expect(editor.props.onChange).not.toHaveBeenCalled();
  });

  it("getScroller returns the scrolling element without taking the focus", () => {
    const editor = mount({ value: "x" });
    expect(editor.handle.getScroller()).toBe(editor.view.scrollDOM);
    expect(document.activeElement).not.toBe(editor.view.contentDOM);
  });

  it("two operations in a row are two undo steps", () => {
    const editor = mountMarked("|");
    act(() => editor.handle.insertAtCursor("a"));
    act(() => editor.handle.insertAtCursor("b"));
    act(() => void undo(editor.view));
    expect(text(editor.view)).toBe("a");
  });

  it("do nothing once the editor is gone", () => {
    const editor = mount({ value: "x" });
    const { handle } = editor;
    editor.unmount();
    expect(handle.getView()).toBeNull();
    expect(handle.getScroller()).toBeNull();
    expect(() => {
      handle.scrollToLine(1);
      handle.insertAtCursor("a");
      handle.wrapSelection("*", "*");
      handle.toggleLinePrefix("# ");
      handle.insertBlock("---");
      handle.focus();
    }).not.toThrow();
    expect(editor.props.onChange).not.toHaveBeenCalled();
  });
});
