import { Button, Modal } from "../../components";
import type { DocumentRecord } from "../../stores/documentStore";
import { text } from "../../text/catalogue";

/** Inputs of {@link ConflictDialog}. */
export interface ConflictDialogProps {
  /** The document asked about; the dialog is closed while this is null. */
  record: DocumentRecord | null;
  /** "Keep my changes", Escape and a press on the overlay. */
  onKeep: () => void;
  /** "Reload from disk". */
  onReload: () => void;
}

/**
 * The question asked when a document with unsaved edits changed on disk: keep the edits or
 * reload the file. It only reports the answer; `reloadConflictedDocument` carries out a reload.
 */
export function ConflictDialog({ record, onKeep, onReload }: ConflictDialogProps) {
  return (
    <Modal
      open={record !== null}
      title={text.conflict.title}
      onClose={onKeep}
      footer={
        <>
          {/* Focused first, so Enter answers with the choice that loses nothing. */}
          <Button variant="ghost" onClick={onKeep} autoFocus>
            {text.conflict.keepMine}
          </Button>
          <Button variant="primary" onClick={onReload}>
            {text.conflict.reload}
          </Button>
        </>
      }
    >
      <p>{record ? text.conflict.message(record.name) : null}</p>
    </Modal>
  );
}
