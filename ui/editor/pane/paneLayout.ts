import type { ViewMode } from "../../stores/documentStore";

/**
 * Returns the layout the pane shows for a document's stored mode: "source" and "wysiwyg" stand
 * for themselves, anything else (a value from an older session, say) is shown split.
 */
export function paneLayoutOf(mode: string): ViewMode {
  return mode === "source" || mode === "wysiwyg" ? mode : "split";
}
