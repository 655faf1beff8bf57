import type { ReactNode } from "react";

export interface HeaderProps {
  hasDocument: boolean;
  busy: boolean;
  hasPlacedStamps: boolean;
  onOpen: () => void;
  onSave: () => void;
  onFlatten: () => void;
  /** The settings button with its dropdown. */
  settings: ReactNode;
}

/** The header bar: the title and the document actions. */
export function Header({ hasDocument, busy, hasPlacedStamps, onOpen, onSave, onFlatten, settings }: HeaderProps) {
  const saveDisabled = busy || !hasPlacedStamps;
  return (
    <header className="app-header">
      <div className="app-title">
        <span className="title-main">VELLU</span>
        <span className="title-accent">MARK</span>
      </div>
      <div className="header-actions">
        <button type="button" className="btn btn-primary" data-testid="open-pdf" disabled={busy} onClick={onOpen}>
          Open PDF
        </button>
        {hasDocument && (
          <>
            <button
              type="button"
              className="btn btn-secondary"
              data-testid="save-as"
              disabled={saveDisabled}
              onClick={onSave}
            >
              Save As
            </button>
            <button
              type="button"
              className="btn btn-accent"
              data-testid="flatten-save"
              disabled={saveDisabled}
              onClick={onFlatten}
            >
              Flatten &amp; Save
            </button>
          </>
        )}
        {settings}
      </div>
    </header>
  );
}
