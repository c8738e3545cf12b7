import { memo, useMemo, useState, type CSSProperties } from "react";
import { useDocumentStore, type DocumentState } from "../../stores/documentStore";
import { useEditorBridge } from "../../stores/editorBridge";
import { text } from "../../text/catalogue";
import type { HeadingEntry } from "../extractHeadings";
import { HeadingIndex } from "./headingIndex";
import styles from "./OutlinePanel.module.css";

// Selecting the text itself (a string) keeps the panel from rendering again when anything else
// in the store changes, such as another tab's text or the active document's view mode.
function activeContent(state: DocumentState): string | null {
  return state.documents.find((record) => record.id === state.activeId)?.content ?? null;
}

// The bridge is read at click time rather than subscribed to: the pane registers once and the
// operations already address whatever editor and preview are shown when they run.
function jumpTo(entry: HeadingEntry): void {
  const { scrollToLine, scrollToSlug } = useEditorBridge.getState();
  scrollToLine?.(entry.line);
  scrollToSlug?.(entry.slug);
}

/**
 * The headings of the active document as a navigation list, one button per heading in source
 * order, indented by level. A click moves the source editor to the heading's line and the preview
 * to the heading. Without a document, or without headings, it shows a hint instead.
 */
export function OutlinePanel() {
  const content = useDocumentStore(activeContent);
  // Typing into a long document searches again only the stretch that changed.
  const [index] = useState(() => new HeadingIndex());
  const headings = useMemo(() => (content === null ? null : index.headings(content)), [content, index]);

  if (headings === null) {
    return (
      <div className={styles.outline}>
        <p className={styles.hint}>{text.outline.noDocument}</p>
      </div>
    );
  }

  if (headings.length === 0) {
    return (
      <div className={styles.outline}>
        <p className={styles.emptyTitle}>{text.outline.empty}</p>
        <p className={styles.hint}>{text.outline.emptyHint}</p>
      </div>
    );
  }

  return (
    <nav className={styles.outline} aria-label={text.sidebar.outline}>
      <ul className={styles.list}>
        {headings.map((entry) => (
          // A line holds at most one heading, so the line number is a stable key while typing
          // elsewhere in the document.
          <li key={entry.line}>
            <OutlineEntry entry={entry} />
          </li>
        ))}
      </ul>
    </nav>
  );
}

// Memoised: an entry a keystroke did not change stays the same object and is not drawn again.
const OutlineEntry = memo(function OutlineEntry({ entry }: { entry: HeadingEntry }) {
  // The stylesheet turns `--level` into the indentation, so the depth stays a design decision.
  const style = { "--level": entry.level - 1 } as CSSProperties;
  const badgeClass = entry.level === 1 ? `${styles.badge} ${styles.badgeTop}` : styles.badge;
  return (
    <button
      type="button"
      className={styles.entry}
      style={style}
      title={entry.text}
      onClick={() => jumpTo(entry)}
    >
      <span className={badgeClass}>H{entry.level}</span>
      <span className={styles.label}>{entry.text}</span>
    </button>
  );
});
