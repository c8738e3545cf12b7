import { EditorSelection, type EditorState, type TransactionSpec } from "@codemirror/state";
import { EditorView } from "@codemirror/view";

// Marked as input so each command is an undo step of its own: history joins only typing and
// deletion into the edits around them.
const USER_EVENT = "input";

/**
 * Puts the caret at the start of `line` (1-based, clamped to the document's lines) and scrolls
 * that line to the top of the view.
 */
export function scrollToLineSpec(state: EditorState, line: number): TransactionSpec {
  const count = state.doc.lines;
  const number = Number.isFinite(line) ? Math.min(count, Math.max(1, Math.trunc(line))) : 1;
  const start = state.doc.line(number).from;
  return {
    selection: EditorSelection.cursor(start),
    effects: EditorView.scrollIntoView(start, { y: "start" }),
  };
}

/** Replaces the main selection by `text` and puts the caret right after it. */
export function insertAtCursorSpec(state: EditorState, text: string): TransactionSpec {
  const { from, to } = state.selection.main;
  return {
    changes: { from, to, insert: text },
    selection: EditorSelection.cursor(from + text.length),
    scrollIntoView: true,
    userEvent: USER_EVENT,
  };
}

/**
 * Replaces the main selection by before + inner + after, where inner is the selected text or,
 * for an empty selection, `placeholder`; then selects inner.
 */
export function wrapSelectionSpec(
  state: EditorState,
  before: string,
  after: string,
  placeholder = "",
): TransactionSpec {
  const { from, to, empty } = state.selection.main;
  const inner = empty ? placeholder : state.sliceDoc(from, to);
  const innerStart = from + before.length;
  return {
    changes: { from, to, insert: before + inner + after },
    selection: EditorSelection.range(innerStart, innerStart + inner.length),
    scrollIntoView: true,
    userEvent: USER_EVENT,
  };
}

/**
 * Over every line from the main selection's first to its last: removes `prefix` from each when
 * all of them begin with it, and otherwise puts it in front of each (also of those that have it).
 */
export function toggleLinePrefixSpec(state: EditorState, prefix: string): TransactionSpec {
  const { from, to } = state.selection.main;
  const first = state.doc.lineAt(from).number;
  const last = state.doc.lineAt(to).number;
  const starts: number[] = [];
  let all = true;
  for (let number = first; number <= last; number++) {
    const line = state.doc.line(number);
    starts.push(line.from);
    if (!line.text.startsWith(prefix)) all = false;
  }
  const changes = state.changes(
    all
      ? starts.map((start) => ({ from: start, to: start + prefix.length }))
      : starts.map((start) => ({ from: start, insert: prefix })),
  );
  // A caret at a line start stays after an added prefix, so typing goes into the heading or
  // list item rather than in front of its marker.
  const selection = state.selection.map(changes, 1);
  return { changes, selection, scrollIntoView: true, userEvent: USER_EVENT };
}

/**
 * Inserts `text` at the start of the main selection, after a line break unless that position
 * starts its line, and puts the caret right after the inserted text.
 */
export function insertBlockSpec(state: EditorState, text: string): TransactionSpec {
  const at = state.selection.main.from;
  const insert = state.doc.lineAt(at).from === at ? text : `\n${text}`;
  return {
    changes: { from: at, insert },
    selection: EditorSelection.cursor(at + insert.length),
    scrollIntoView: true,
    userEvent: USER_EVENT,
  };
}
