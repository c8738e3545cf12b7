import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { Icon, IconButton, SegmentedControl, type IconName, type SegmentOption } from "../../components";
import type { DocumentRecord, ViewMode } from "../../stores/documentStore";
import { text } from "../../text/catalogue";
import { parentDirOf } from "../../workspace/paths";
import styles from "./DocumentToolbar.module.css";

/** The view modes in the order of the switch. */
export const VIEW_MODE_OPTIONS: readonly SegmentOption<ViewMode>[] = [
  { value: "source", label: text.modes.source, icon: "code" },
  { value: "split", label: text.modes.split, icon: "split" },
  { value: "wysiwyg", label: text.modes.wysiwyg, icon: "eye" },
];

/** Inputs of {@link DocumentToolbar}. */
export interface DocumentToolbarProps {
  doc: DocumentRecord;
  dirty: boolean;
  onModeChange: (mode: ViewMode) => void;
  onSave: () => void;
  /** Each export entry stays disabled while its flow is not given. */
  onExportHtml?: () => void;
  onExportPdf?: () => void;
  onExportDocx?: () => void;
}

interface ExportEntry {
  icon: IconName;
  label: string;
  run: (() => void) | undefined;
}

/**
 * The row above the document: its name and folder on the left; the view-mode switch, Save
 * (enabled only while the document is dirty) and the export menu on the right.
 */
export function DocumentToolbar({
  doc,
  dirty,
  onModeChange,
  onSave,
  onExportHtml,
  onExportPdf,
  onExportDocx,
}: DocumentToolbarProps) {
  const folder = doc.path !== null ? parentDirOf(doc.path) : text.status.unsaved;

  return (
    <div className={styles.toolbar}>
      <div className={styles.identity}>
        <span className={styles.name} title={doc.path ?? doc.name}>
          {doc.name}
        </span>
        <span className={styles.folder} title={folder}>
          {folder}
        </span>
      </div>
      <div className={styles.controls}>
        <SegmentedControl
          size="sm"
          label={text.modes.split}
          options={VIEW_MODE_OPTIONS}
          value={doc.mode}
          onChange={onModeChange}
        />
        <IconButton
          icon="save"
          label={text.actions.save}
          shortcut="Ctrl/⌘ S"
          size="sm"
          disabled={!dirty}
          onClick={onSave}
        />
        <ExportMenu
          entries={[
            { icon: "download", label: text.actions.exportHtml, run: onExportHtml },
            { icon: "printer", label: text.actions.exportPdf, run: onExportPdf },
            { icon: "file", label: text.actions.exportDocx, run: onExportDocx },
          ]}
        />
      </div>
    </div>
  );
}

/** The export button and the menu it toggles; a press anywhere outside both closes the menu. */
function ExportMenu({ entries }: { entries: readonly ExportEntry[] }) {
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (event.target instanceof Node && wrapper.current?.contains(event.target)) return;
      setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    // Capture phase: panes that stop the press's propagation (the editor) still close the menu.
    document.addEventListener("mousedown", onPress, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  return (
    <div ref={wrapper} className={styles.exportWrapper}>
      <IconButton
        icon="download"
        label={text.actions.exportHtml}
        size="sm"
        active={open}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      />
      {open && (
        <div role="menu" className={styles.menu}>
          {entries.map((entry) => (
            <button
              key={entry.label}
              type="button"
              role="menuitem"
              className={styles.menuItem}
              disabled={!entry.run}
              onClick={() => {
                // Off the screen before the flow starts: printing and native dialogs would
                // otherwise show the menu still open behind them.
                flushSync(() => setOpen(false));
                entry.run?.();
              }}
            >
              <Icon name={entry.icon} size={16} />
              <span>{entry.label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
