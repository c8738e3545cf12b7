import { useMemo, useState } from "react";
import { useDocumentStore } from "../../stores/documentStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { activeContent, activeIsDirty, activePath } from "../activeDocument";
import { useSettledText } from "../useSettledText";
import { readingMinutes, StatsCounter } from "./documentStats";
import { WordGoalControl } from "./WordGoalControl";
import styles from "./StatusBar.module.css";

/**
 * Texts shorter than this are counted at every change. A change is counted by recounting only
 * the stretch that changed, so figures that wait for typing to pause would only make the bar
 * change once more, late, after the person stopped.
 */
export const COUNTED_AT_ONCE_CHARS = 2_000_000;

function Separator({ detail = false }: { detail?: boolean }) {
  return (
    <span className={detail ? `${styles.separator} ${styles.detail}` : styles.separator} aria-hidden="true">
      •
    </span>
  );
}

/**
 * The bar along the bottom of the window for the active document: whether it is saved and
 * whether autosave is on at the left; its word, character and line counts, its reading time and
 * its word goal at the right. The counts other than words are left out in a narrow window.
 * Without an active document it is an empty bar hidden from assistive technology.
 *
 * It reads the active document from the store itself, field by field, rather than taking the
 * record from the window's root: the record is replaced on every keystroke, and only this bar,
 * not the whole window, needs to follow that.
 */
export function StatusBar() {
  const source = useDocumentStore((state) => state.activeId);
  const content = useDocumentStore(activeContent);
  const path = useDocumentStore(activePath);
  const dirty = useDocumentStore(activeIsDirty);
  const autosaveEnabled = useSettingsStore((state) => state.autosaveEnabled);

  const counted = useSettledText(content, source, COUNTED_AT_ONCE_CHARS);
  const [counter] = useState(() => new StatsCounter());
  const stats = useMemo(() => {
    if (counted !== null) return counter.count(counted);
    counter.forget();
    return null;
  }, [counted, counter]);

  if (stats === null) return <footer className={styles.statusBar} aria-hidden="true" />;

  return (
    <footer className={styles.statusBar}>
      <div className={styles.group}>
        <span className={dirty ? `${styles.saveState} ${styles.unsaved}` : `${styles.saveState} ${styles.saved}`}>
          <span className={styles.dot} aria-hidden="true" />
          {dirty ? text.status.unsaved : text.status.saved}
        </span>
        <Separator />
        <span>{autosaveEnabled ? text.status.autosaveOn : text.status.autosaveOff}</span>
      </div>

      <div className={styles.group}>
        <span data-stat="words">
          {stats.words} {text.status.words}
        </span>
        <Separator detail />
        <span className={styles.detail} data-stat="characters">
          {stats.characters} {text.status.chars}
        </span>
        <Separator detail />
        <span className={styles.detail} data-stat="lines">
          {stats.lines} {text.status.lines}
        </span>
        {stats.words > 0 && (
          <>
            <Separator detail />
            <span className={styles.detail} data-stat="reading">
              {text.status.readTime(readingMinutes(stats.words))}
            </span>
          </>
        )}
        <Separator />
        {/* One control per path: its popover and typed text never carry over to another file. */}
        {path !== null && <WordGoalControl key={path} path={path} words={stats.words} />}
      </div>
    </footer>
  );
}
