import { EditorSelection, EditorState, type Extension } from "@codemirror/state";

/**
 * Builds a state from a text with its main selection written into it: "|" marks a caret,
 * "[" and "]" the start and end of a selected range. For tests.
 */
export function markedState(marked: string, extensions: Extension = []): EditorState {
  const { doc, selection } = parseMarked(marked);
  return EditorState.create({ doc, selection, extensions });
}

/** Splits a marked text (see markedState) into the plain text and its selection. For tests. */
export function parseMarked(marked: string): { doc: string; selection: EditorSelection } {
  const caret = marked.indexOf("|");
  if (caret >= 0) return { doc: marked.replace("|", ""), selection: EditorSelection.single(caret) };
  const from = marked.indexOf("[");
  const to = marked.indexOf("]") - 1;
  if (from < 0 || to < from) throw new Error(`No selection marked in ${JSON.stringify(marked)}`);
  return { doc: marked.replace("[", "").replace("]", ""), selection: EditorSelection.single(from, to) };
}

/** Writes the main selection of `state` into its text, the way markedState reads it. For tests. */
export function markSelection(state: EditorState): string {
  const { from, to, empty } = state.selection.main;
  const doc = state.doc.toString();
  if (empty) return `${doc.slice(0, from)}|${doc.slice(from)}`;
  return `${doc.slice(0, from)}[${doc.slice(from, to)}]${doc.slice(to)}`;
}
