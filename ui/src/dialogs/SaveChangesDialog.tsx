import { useEffect, useRef } from "react";
import { DialogFrame } from "./DialogFrame";

export type SaveChangesAnswer = "save" | "discard" | "cancel";

export interface SaveChangesDialogProps {
  /** The document's file name. */
  name: string;
  /** Saving is not possible (a document opened for viewing only). */
  saveDisabled?: boolean;
  onAnswer: (answer: SaveChangesAnswer) => void;
}

/** "Save changes to NAME?" before unsaved stamps would be lost. */
export function SaveChangesDialog({ name, saveDisabled, onAnswer }: SaveChangesDialogProps) {
  const saveButton = useRef<HTMLButtonElement>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    (saveDisabled ? cancelButton : saveButton).current?.focus();
  }, [saveDisabled]);
  return (
    <DialogFrame
      aboveEditor
      title={`Save changes to “${name}”?`}
      onDismiss={() => onAnswer("cancel")}
      testId="save-changes-dialog"
    >
      <p className="dialog-text">The stamps you placed are lost if you don’t save them.</p>
      <div className="dialog-actions">
        <button type="button" className="btn" data-testid="save-changes-discard" onClick={() => onAnswer("discard")}>
          Discard
        </button>
        <button
          type="button"
          className="btn"
          ref={cancelButton}
          data-testid="save-changes-cancel"
          onClick={() => onAnswer("cancel")}
        >
          Cancel
        </button>
        <button
          type="button"
          className="btn btn-primary"
          ref={saveButton}
          data-testid="save-changes-save"
          disabled={saveDisabled}
          onClick={() => onAnswer("save")}
        >
          Save
        </button>
      </div>
    </DialogFrame>
  );
}
