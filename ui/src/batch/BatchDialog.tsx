import { DialogFrame } from "../dialogs/DialogFrame";
import { baseName, canStart, progressLine, summaryHeading, type BatchState } from "./batchState";
import type { BatchControls } from "./useBatch";

type Phase<P extends BatchState["phase"]> = Extract<BatchState, { phase: P }>;

function Setup({ state, batch }: { state: Phase<"setup">; batch: BatchControls }) {
  const n = state.files.length;
  return (
    <>
      <div className="dialog-field">
        <label>Files ({n})</label>
        <ul className="batch-list" data-testid="batch-files">
          {state.files.map((f) => (
            <li key={f} data-tip={f}>
              {baseName(f)}
            </li>
          ))}
        </ul>
        <button type="button" className="btn" data-testid="batch-choose-files" onClick={batch.chooseFiles}>
          Choose Files…
        </button>
      </div>
      <div className="dialog-field">
        <label>Into folder</label>
        <div className="batch-folder" data-testid="batch-folder" data-tip={state.folder ?? undefined}>
          {state.folder ?? "No folder chosen"}
        </div>
        <button
          type="button"
          className="btn"
          data-testid="batch-choose-folder"
          disabled={state.choosingFolder}
          onClick={batch.chooseFolder}
        >
          Choose Folder…
        </button>
      </div>
      <div className="dialog-field batch-mode" role="radiogroup" aria-label="Output">
        <label>
          <input
            type="radio"
            name="batch-mode"
            data-testid="batch-annotations"
            checked={!state.flatten}
            onChange={() => batch.setFlatten(false)}
          />{" "}
          Stamps as annotations
        </label>
        <label>
          <input
            type="radio"
            name="batch-mode"
            data-testid="batch-flatten"
            checked={state.flatten}
            onChange={() => batch.setFlatten(true)}
          />{" "}
          Flattened into the pages
        </label>
      </div>
      {state.error && (
        <p className="dialog-error" data-testid="batch-error">
          {state.error}
        </p>
      )}
      <div className="dialog-actions">
        <button type="button" className="btn" data-testid="batch-close" onClick={batch.close}>
          Cancel
        </button>
        <button
          type="button"
          className="btn btn-primary"
          data-testid="batch-start"
          disabled={!canStart(state)}
          onClick={batch.start}
        >
          Stamp {n} {n === 1 ? "File" : "Files"}
        </button>
      </div>
    </>
  );
}

function Running({ state, batch }: { state: Phase<"running">; batch: BatchControls }) {
  return (
    <>
      <progress className="batch-progress" data-testid="batch-progress" max={state.total} value={state.done} />
      <p className="dialog-text" data-testid="batch-progress-text">
        {progressLine(state)}
      </p>
      <div className="dialog-actions">
        <button
          type="button"
          className="btn"
          data-testid="batch-cancel"
          disabled={state.cancelling}
          onClick={batch.cancel}
        >
          Cancel
        </button>
      </div>
    </>
  );
}

function Summary({ state, batch }: { state: Phase<"summary">; batch: BatchControls }) {
  const { outcome } = state;
  return (
    <>
      <p className="dialog-text" data-testid="batch-summary-heading">
        {summaryHeading(outcome)}
      </p>
      <ul className="batch-list" data-testid="batch-summary">
        {outcome.written.map((w) => (
          <li key={`w:${w.source}`} className="batch-written" data-tip={w.output}>
            {w.output}
            {w.notices.map((n) => (
              <div key={n} className="batch-notice">
                {n}
              </div>
            ))}
          </li>
        ))}
        {outcome.failed.map((f) => (
          <li key={`f:${f.source}`} className="batch-failed" data-tip={f.source}>
            {baseName(f.source)}: {f.error}
          </li>
        ))}
        {outcome.notStarted.map((s) => (
          <li key={`n:${s}`} className="batch-not-started" data-tip={s}>
            {baseName(s)}: not stamped (cancelled)
          </li>
        ))}
      </ul>
      <div className="dialog-actions">
        <button type="button" className="btn" data-testid="batch-open-folder" onClick={batch.openFolder}>
          Open Folder
        </button>
        <button type="button" className="btn btn-primary" data-testid="batch-done" onClick={batch.close}>
          Close
        </button>
      </div>
    </>
  );
}

/** "Stamp Other Files…": choices, then progress, then the summary. */
export function BatchDialog({ batch }: { batch: BatchControls }) {
  const { state } = batch;
  if (state.phase === "closed" || state.phase === "choosingFiles") return null;
  return (
    <DialogFrame title="Stamp Other Files" onDismiss={batch.close} testId="batch-dialog" className="batch-dialog">
      {state.phase === "setup" && <Setup state={state} batch={batch} />}
      {state.phase === "running" && <Running state={state} batch={batch} />}
      {state.phase === "summary" && <Summary state={state} batch={batch} />}
    </DialogFrame>
  );
}
