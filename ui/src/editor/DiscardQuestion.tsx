import { useEffect, useRef } from "react";
import { useEscape } from "../dialogs/useEscape";

export interface DiscardQuestionProps {
  onKeep: () => void;
  onDiscard: () => void;
}

/** Asked when the editor is cancelled with changes that are not saved. */
export function DiscardQuestion({ onKeep, onDiscard }: DiscardQuestionProps) {
  const keep = useRef<HTMLButtonElement>(null);
  useEscape(onKeep);
  useEffect(() => keep.current?.focus(), []);
  return (
    <div className="editor-question-overlay" onMouseDown={(e) => e.target === e.currentTarget && onKeep()}>
      <div className="editor-question" role="alertdialog" aria-labelledby="discard-title" data-testid="editor-discard-question">
        <h3 id="discard-title">Discard your changes?</h3>
        <p>The changes to this stamp are not saved.</p>
        <div className="editor-question-actions">
          <button type="button" ref={keep} className="btn btn-secondary" data-testid="editor-keep-editing" onClick={onKeep}>
            Keep Editing
          </button>
          <button type="button" className="btn btn-danger" data-testid="editor-discard" onClick={onDiscard}>
            Discard
          </button>
        </div>
      </div>
    </div>
  );
}
