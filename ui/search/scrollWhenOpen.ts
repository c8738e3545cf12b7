import { useDocumentStore } from "../stores/documentStore";
import { useEditorBridge } from "../stores/editorBridge";

/** Delay between opening a file and scrolling its editor to the match line, in ms. */
export const JUMP_DELAY_MS = 120;
/** How often, after that delay, a file still being opened is looked for, in ms. */
const RETRY_MS = 50;
/** How long a file still being opened is waited for, in ms. */
const PATIENCE_MS = 5_000;

function ready(path: string): boolean {
  return useDocumentStore.getState().getActive()?.path === path && useEditorBridge.getState().scrollToLine !== undefined;
}

/**
 * Scrolls the editor to `line` JUMP_DELAY_MS after a file was asked to open. When `path` is not
 * the active document with an editor by then (its read, or the editor's first load, takes
 * longer), it waits until it is and one more moment for the editor to take the text in, for at
 * most a few seconds; otherwise the scroll would land in the previous document. Returns the
 * function that cancels what is still pending.
 */
export function scrollWhenOpen(path: string, line: number): () => void {
  const deadline = Date.now() + JUMP_DELAY_MS + PATIENCE_MS;
  let timer: ReturnType<typeof setTimeout>;
  const scroll = () => useEditorBridge.getState().scrollToLine?.(line);
  const attempt = () => {
    if (ready(path)) scroll();
    else if (Date.now() < deadline) timer = setTimeout(waitForOpen, RETRY_MS);
  };
  const waitForOpen = () => {
    if (ready(path)) timer = setTimeout(scroll, RETRY_MS);
    else if (Date.now() < deadline) timer = setTimeout(waitForOpen, RETRY_MS);
  };
  timer = setTimeout(attempt, JUMP_DELAY_MS);
  return () => clearTimeout(timer);
}
