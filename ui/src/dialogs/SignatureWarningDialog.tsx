import type { SignatureWarning } from "../frame/signatureWarnings";
import { DialogFrame } from "./DialogFrame";

export interface SignatureWarningDialogProps {
  warning: SignatureWarning;
  onConfirm: () => void;
  onCancel: () => void;
}

export function SignatureWarningDialog({ warning, onConfirm, onCancel }: SignatureWarningDialogProps) {
  return (
    <DialogFrame title={warning.title} onDismiss={onCancel} testId="signature-warning">
      <p className="dialog-text">{warning.text}</p>
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn-primary" onClick={onConfirm}>
          {warning.confirmLabel}
        </button>
      </div>
    </DialogFrame>
  );
}
