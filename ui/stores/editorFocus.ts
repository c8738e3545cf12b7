// A document that was just created or opened should take the keyboard at once: the person's
// next keys are meant for it, not for the button that made it (a space there would make yet
// another document).

let requested: string | null = null;

/** Asks the editor pane to give the keyboard to the editor of document `id` when it shows it. */
export function requestEditorFocus(id: string): void {
  requested = id;
}

/** True once for the document a request names, which it then clears; false for any other. */
export function takeEditorFocusRequest(id: string): boolean {
  if (requested !== id) return false;
  requested = null;
  return true;
}
