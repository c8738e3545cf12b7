import { useRef, useState } from "react";
import {
  ContextMenu,
  IconButton,
  SegmentedControl,
  type ContextMenuItem,
  type IconName,
  type SegmentOption,
} from "../../components";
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

/** Gap, in pixels, between the export button and the menu below it. */
const MENU_GAP = 4;

/** The export button and the menu it toggles, opened below it and aligned to its right edge. */
function ExportMenu({ entries }: { entries: readonly ExportEntry[] }) {
  const [anchor, setAnchor] = useState<{ x: number; y: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const open = anchor !== null;

  const toggle = () => {
    if (open || !button.current) {
      setAnchor(null);
      return;
    }
    const box = button.current.getBoundingClientRect();
    setAnchor({ x: box.right, y: box.bottom + MENU_GAP });
  };

  const items: ContextMenuItem[] = entries.map((entry) => ({
    label: entry.label,
    icon: entry.icon,
    disabled: !entry.run,
    onSelect: () => entry.run?.(),
  }));

  return (
    <>
      <IconButton
        ref={button}
        icon="download"
        label={text.actions.exportHtml}
        size="sm"
        active={open}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      />
      {anchor && (
        <ContextMenu
          x={anchor.x}
          y={anchor.y}
          align="end"
          items={items}
          opener={button.current}
          onClose={() => setAnchor(null)}
        />
      )}
    </>
  );
}
