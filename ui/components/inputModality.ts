/*
 * Remembers whether the latest user input was a pointer press or a key press, so a focus event
 * can be told apart as keyboard focus (the ":focus-visible" heuristic of the engines). Browsers
 * do not expose that answer on the focus event itself, and ":focus-visible" cannot be asked
 * reliably from script everywhere, so the listeners below keep the same bookkeeping.
 */

let lastInputWasPointer = false;
let users = 0;

function onPointer(): void {
  lastInputWasPointer = true;
}

function onKey(event: KeyboardEvent): void {
  // Modifier-only presses (for example the Ctrl of a Ctrl+click) do not make focus keyboard-driven.
  if (event.metaKey || event.altKey || event.ctrlKey) return;
  lastInputWasPointer = false;
}

/**
 * Starts tracking the input modality for one user and returns the function that stops it; the
 * document listeners stay installed while at least one user is tracking.
 */
export function trackInputModality(): () => void {
  const doc = document;
  users += 1;
  if (users === 1) {
    doc.addEventListener("pointerdown", onPointer, true);
    doc.addEventListener("mousedown", onPointer, true);
    doc.addEventListener("keydown", onKey, true);
  }
  let released = false;
  return () => {
    if (released) return;
    released = true;
    users -= 1;
    if (users === 0) {
      doc.removeEventListener("pointerdown", onPointer, true);
      doc.removeEventListener("mousedown", onPointer, true);
      doc.removeEventListener("keydown", onKey, true);
      lastInputWasPointer = false;
    }
  };
}

/** Whether a focus that happens now was caused by the keyboard (or by script after a key press). */
export function focusIsFromKeyboard(): boolean {
  return !lastInputWasPointer;
}
