// Markdown files dragged from the system's file manager open as tabs wherever they are dropped
// on the window. The host reports the drag as native events with real paths.
import { useEffect, useState } from "react";
import { isHosted, onDragDrop } from "../../bridge";
import { isMarkdownPath } from "../paths";

/** The dropped `paths` that name Markdown or text files, in the order they were dropped. */
export function markdownPathsOf(paths: readonly string[]): string[] {
  return paths.filter(isMarkdownPath);
}

/**
 * Follows native drags over the window while mounted inside the host and answers whether files
 * are being dragged over it. On a drop, `open` is started for each dropped Markdown file, one
 * after the other without waiting for the previous one; other paths are ignored silently. A
 * failed subscription is ignored; one that completes after unmounting is ended at once.
 */
export function useDroppedFiles(open: (path: string) => void): boolean {
  const [dragging, setDragging] = useState(false);
  useEffect(() => {
    if (!isHosted()) return;
    let unmounted = false;
    let stop: (() => void) | null = null;
    onDragDrop((event) => {
      if (event.type === "enter" || event.type === "over") {
        setDragging(true);
        return;
      }
      setDragging(false);
      if (event.type === "drop") for (const path of markdownPathsOf(event.paths)) open(path);
    }).then(
      (unlisten) => {
        if (unmounted) unlisten();
        else stop = unlisten;
      },
      () => {
        // Without the subscription files simply cannot be dropped; nothing else depends on it.
      },
    );
    return () => {
      unmounted = true;
      stop?.();
      setDragging(false);
    };
  }, [open]);
  return dragging;
}
