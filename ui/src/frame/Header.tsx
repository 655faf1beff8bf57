import type { ReactNode } from "react";
import { READ_ONLY_SAVE_REASON, signedBadgeTitle } from "./signedDocument";

export interface HeaderProps {
  hasDocument: boolean;
  busy: boolean;
  hasPlacedStamps: boolean;
  /** The open document carries digital signatures. */
  signed?: boolean;
  /** The open document is shown for viewing only. */
  readOnly?: boolean;
  onOpen: () => void;
  onSave: () => void;
  onFlatten: () => void;
  /** "Stamp Other Files…": the placed stamps applied to other PDFs. */
  onStampOthers?: () => void;
  /** The settings button with its dropdown. */
  settings: ReactNode;
}

/** The header bar: the title and the document actions. */
export function Header(props: HeaderProps) {
  const { hasDocument, busy, hasPlacedStamps, signed, readOnly, onOpen, onSave, onFlatten, onStampOthers, settings } =
    props;
  const saveDisabled = busy || !hasPlacedStamps || !!readOnly;
  const saveTitle = readOnly ? READ_ONLY_SAVE_REASON : undefined;
  return (
    <header className="app-header">
      <div className="app-title">
        <span className="title-main">VELLU</span>
        <span className="title-accent">MARK</span>
      </div>
      <div className="header-actions">
        {hasDocument && signed && (
          <span
            className="signed-badge"
            data-testid="signed-badge"
            role="note"
            tabIndex={0}
            data-tip={signedBadgeTitle(!!readOnly)}
            aria-label={`Signed. ${signedBadgeTitle(!!readOnly)}`}
          >
            Signed{readOnly ? " · view only" : ""}
          </span>
        )}
        <button type="button" className="btn btn-primary" data-testid="open-pdf" disabled={busy} onClick={onOpen}>
          Open PDF
        </button>
        {hasDocument && (
          <>
            {/* A disabled button takes no pointer events: its wrapper carries the tooltip. */}
            <span className="tip-wrap" data-tip={saveTitle}>
              <button
                type="button"
                className="btn btn-secondary"
                data-testid="save-as"
                disabled={saveDisabled}
                onClick={onSave}
              >
                Save As
              </button>
            </span>
            <span className="tip-wrap" data-tip={saveTitle}>
              <button
                type="button"
                className="btn btn-accent"
                data-testid="flatten-save"
                disabled={saveDisabled}
                onClick={onFlatten}
              >
                Flatten &amp; Save
              </button>
            </span>
            {onStampOthers && (
              <button
                type="button"
                className="btn btn-secondary"
                data-testid="stamp-other-files"
                data-tip="Apply the stamps placed here to other PDF files"
                disabled={busy || !hasPlacedStamps}
                onClick={onStampOthers}
              >
                Stamp Other Files…
              </button>
            )}
          </>
        )}
        {settings}
      </div>
    </header>
  );
}
