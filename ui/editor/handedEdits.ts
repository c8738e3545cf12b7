import { nextTask } from "../preview/blocks/nextTask";
import type { TextEdit } from "../preview/blocks/protocol";

/** One edit of a text: `remove` UTF-16 units at `at` replaced by `insert`, as the renderer takes it. */
export type HandedEdit = Pick<TextEdit, "at" | "remove" | "insert">;

// The last text the editor handed over as an edit of the text it handed over before.
let last: { before: string; after: string; edit: HandedEdit } | null = null;
let forgetting = false;

/**
 * Records that the editor's text `after` is `before` with `edit` made, for what takes the new
 * text in the same turn: it need not compare two long texts to find what changed, which reads
 * the whole new text at once. Kept only until the turn ends, so that no old text stays in memory.
 */
export function noteHandedEdit(before: string, after: string, edit: HandedEdit): void {
  last = { before, after, edit };
  if (forgetting) return;
  forgetting = true;
  void nextTask().then(() => {
    forgetting = false;
    last = null;
  });
}

/** The edit that made `after` of `before`, when the editor recorded it in this turn; else null. */
export function handedEdit(before: string, after: string): HandedEdit | null {
  const known = last;
  // The same strings, whose comparison costs nothing; equal texts made apart are compared in
  // full, and then the edit is just as right.
  if (known === null || known.after !== after || known.before !== before) return null;
  return known.edit;
}
