import { DialogFrame } from "./DialogFrame";

export interface SignatureWarningDialogProps {
  onConfirm: () => void;
  onCancel: () => void;
}

export function SignatureWarningDialog({ onConfirm, onCancel }: SignatureWarningDialogProps) {
  return (
    <DialogFrame title="Digitally Signed PDF" onDismiss={onCancel} testId="signature-warning">
      <p className="dialog-text">
        This PDF contains digital signatures. Adding stamps will invalidate the existing signatures.
      </p>
      <div className="dialog-actions">
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn-primary" onClick={onConfirm}>
          Continue Anyway
        </button>
      </div>
    </DialogFrame>
  );
}
