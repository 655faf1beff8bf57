import { useEffect, useRef, useState } from "react";
import { DialogFrame } from "./DialogFrame";

export interface PasswordDialogProps {
  /** The file's name, shown in the question. */
  fileName: string;
  /** Shown under the field after a wrong password. */
  error: string | null;
  busy: boolean;
  onSubmit: (password: string) => void;
  onCancel: () => void;
}

/** Asks for the password of a protected PDF. The text is handed on and never kept here. */
export function PasswordDialog({ fileName, error, busy, onSubmit, onCancel }: PasswordDialogProps) {
  const [password, setPassword] = useState("");
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
  }, []);
  useEffect(() => {
    if (error) {
      setPassword("");
      input.current?.focus();
    }
  }, [error]);
  return (
    <DialogFrame title="Password Required" onDismiss={onCancel} testId="password-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!busy) onSubmit(password);
        }}
      >
        <p className="dialog-text">“{fileName}” is protected. Enter its password to open it.</p>
        <div className="dialog-field">
          <label htmlFor="document-password">Password</label>
          <input
            id="document-password"
            ref={input}
            type="password"
            autoComplete="off"
            data-testid="password-input"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </div>
        {error && (
          <p className="dialog-error" data-testid="password-error">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" disabled={busy} data-testid="password-submit">
            Open
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
