import { Button, Modal } from "../components";
import type { DocumentRecord } from "../stores/documentStore";
import { text } from "../text/catalogue";
import { usePendingClose, type DocumentActions } from "./documentActions";

/** Inputs of {@link UnsavedChangesDialog}. */
export interface UnsavedChangesDialogProps {
  /** The document asked about; the dialog is closed while this is null. */
  record: DocumentRecord | null;
  /** "Cancel", Escape and a press on the overlay. */
  onCancel: () => void;
  onDontSave: () => void;
  onSave: () => void;
}

/**
 * The question asked before a dirty document's tab closes: Cancel, Don't Save or Save. It only
 * reports the answer; what happens then is up to its owner.
 */
export function UnsavedChangesDialog({ record, onCancel, onDontSave, onSave }: UnsavedChangesDialogProps) {
  return (
    <Modal
      open={record !== null}
      title={text.dialogs.unsavedTitle}
      onClose={onCancel}
      footer={
        <>
          <Button variant="ghost" onClick={onCancel}>
            {text.actions.cancel}
          </Button>
          <Button variant="danger" onClick={onDontSave}>
            {text.actions.dontSave}
          </Button>
          {/* Focused first, so Enter answers with the choice that loses nothing. */}
          <Button variant="primary" onClick={onSave} autoFocus>
            {text.actions.save}
          </Button>
        </>
      }
    >
      <p>{record ? text.dialogs.unsavedMessage(record.name) : null}</p>
    </Modal>
  );
}

/** Inputs of {@link PendingCloseDialog}. */
export interface PendingCloseDialogProps {
  actions: DocumentActions;
}

/**
 * The unsaved-changes question of `actions`, shown while a close request waits for an answer
 * and wired to its three outcomes. The application root places one in its tree.
 */
export function PendingCloseDialog({ actions }: PendingCloseDialogProps) {
  const record = usePendingClose(actions);
  return (
    <UnsavedChangesDialog
      record={record}
      onCancel={actions.cancelClose}
      onDontSave={actions.closeWithoutSaving}
      onSave={() => void actions.saveAndClose()}
    />
  );
}
