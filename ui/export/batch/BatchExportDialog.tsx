import { Button, Modal, SegmentedControl, type SegmentOption } from "../../components";
import { text } from "../../text/catalogue";
import { runBatchExport } from "./runBatchExport";
import { useBatchExportStore, type BatchFormat, type BatchProgress, type BatchScope } from "./batchStore";
import styles from "./BatchExportDialog.module.css";

const SCOPE_OPTIONS: readonly SegmentOption<BatchScope>[] = [
  { value: "tabs", label: text.batch.openTabs, icon: "file" },
  { value: "folder", label: text.batch.folder, icon: "folder" },
];

const FORMAT_OPTIONS: readonly SegmentOption<BatchFormat>[] = [
  { value: "html", label: text.batch.formatHtml, icon: "download" },
  { value: "docx", label: text.batch.formatDocx, icon: "file" },
];

/** Inputs of {@link BatchExportDialog}. */
export interface BatchExportDialogProps {
  open: boolean;
  onClose: () => void;
  /** Reports a problem of a run as a toast. */
  notifyError: (message: string) => void;
}

/** The busy button's label: how many items are written of how many, once that is known. */
export function exportingLabel(progress: BatchProgress): string {
  return progress.total === null ? text.batch.exporting : `${text.batch.exporting} ${progress.done} / ${progress.total}`;
}

/**
 * The batch export dialog: what to export (the open tabs or the open folder) and as what (HTML
 * or Word), and the button that runs it. A run goes on when the dialog is closed; its result or
 * its error shows when it ends, and the last result stays until the next run starts.
 */
export function BatchExportDialog({ open, onClose, notifyError }: BatchExportDialogProps) {
  const scope = useBatchExportStore((state) => state.scope);
  const format = useBatchExportStore((state) => state.format);
  const progress = useBatchExportStore((state) => state.progress);
  const result = useBatchExportStore((state) => state.result);
  const { setScope, setFormat } = useBatchExportStore.getState();

  return (
    <Modal
      open={open}
      title={text.batch.title}
      onClose={onClose}
      maxWidth={480}
      footer={
        <>
          <Button onClick={onClose}>{text.settings.close}</Button>
          <Button
            variant="primary"
            leadingIcon="download"
            disabled={progress !== null}
            onClick={() => void runBatchExport(notifyError)}
          >
            {progress === null ? text.batch.run : exportingLabel(progress)}
          </Button>
        </>
      }
    >
      <div className={styles.row}>
        <span className={styles.label}>{text.batch.scope}</span>
        <SegmentedControl size="sm" label={text.batch.scope} options={SCOPE_OPTIONS} value={scope} onChange={setScope} />
      </div>
      <div className={styles.row}>
        <span className={styles.label}>{text.batch.format}</span>
        <SegmentedControl size="sm" label={text.batch.format} options={FORMAT_OPTIONS} value={format} onChange={setFormat} />
      </div>
      {result !== null && (
        <p className={styles.result} role="status">
          {result}
        </p>
      )}
    </Modal>
  );
}
