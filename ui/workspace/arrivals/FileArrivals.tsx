import { useCallback } from "react";
import { Icon } from "../../components";
import { text } from "../../text/catalogue";
import type { DocumentActions } from "../documentActions";
import { useDroppedFiles } from "./droppedFiles";
import { usePastedImages } from "./imagePaste";
import styles from "./DropOverlay.module.css";

/** Inputs of {@link FileArrivals}. */
export interface FileArrivalsProps {
  actions: DocumentActions;
  notifyError(message: string): void;
}

/**
 * The window-wide ways files arrive without a dialog, for as long as it is mounted: Markdown
 * files dropped on the window open as tabs through the open-by-path flow (with the drop overlay
 * shown while files are dragged over the window), and images pasted for the source editor are
 * saved beside the document. Both work only inside the native host.
 */
export function FileArrivals({ actions, notifyError }: FileArrivalsProps) {
  const open = useCallback((path: string) => void actions.openFileByPath(path), [actions]);
  const dragging = useDroppedFiles(open);
  usePastedImages(notifyError);
  return dragging ? <DropOverlay /> : null;
}

/** The hint over the whole window while files are dragged over it; the pointer passes through. */
export function DropOverlay() {
  return (
    <div className={styles.overlay} aria-hidden="true" data-testid="drop-overlay">
      <div className={styles.card}>
        <Icon name="download" size={28} />
        <span>{text.dnd.dropHint}</span>
      </div>
    </div>
  );
}
