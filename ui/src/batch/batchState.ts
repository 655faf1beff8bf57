// "Stamp Other Files…": the stamps placed on the open document applied to other PDFs. The
// dialog's steps as a small state machine: the files are chosen in the native multi-select
// dialog, then the folder and the kind of output, then the batch runs (progress from the
// core's "batch-progress" events) and ends in a summary of every output and every failure.
import type { BatchOutcome } from "../ipc/records";

/** One finished file as the core reports it. */
export interface FinishedFile {
  source: string;
  output: string | null;
  ok: boolean;
  error: string | null;
  notices: string[];
}

/** A "batch-progress" event: `done` of `total` finished, `current` being stamped now. */
export interface BatchProgress {
  batchId: string;
  done: number;
  total: number;
  current: string | null;
  finished: FinishedFile | null;
}

/** The reply of `stamp_batch`, as the contract declares it. */
export type { BatchOutcome };

export interface BatchChoices {
  files: string[];
  folder: string | null;
  flatten: boolean;
}

export type BatchState =
  | { phase: "closed" }
  /** The native multi-select dialog is open (nothing shown in the page yet). */
  | { phase: "choosingFiles"; previous: BatchChoices | null }
  | ({ phase: "setup"; choosingFolder: boolean; error: string | null } & BatchChoices)
  | ({
      phase: "running";
      batchId: string;
      done: number;
      total: number;
      current: string | null;
      finished: FinishedFile[];
      cancelling: boolean;
    } & BatchChoices)
  | { phase: "summary"; outcome: BatchOutcome };

export type BatchAction =
  | { type: "open" }
  | { type: "chooseFiles" }
  | { type: "filesChosen"; files: string[] }
  | { type: "chooseFolder" }
  | { type: "folderChosen"; folder: string | null }
  | { type: "setFlatten"; flatten: boolean }
  | { type: "start"; batchId: string }
  | { type: "progress"; progress: BatchProgress }
  | { type: "cancel" }
  | { type: "finished"; batchId: string; outcome: BatchOutcome }
  | { type: "failed"; batchId: string; error: string }
  | { type: "close" };

export const CLOSED: BatchState = { phase: "closed" };

/** The batch can start: files and a folder chosen, no dialog open. */
export function canStart(state: BatchState): boolean {
  return state.phase === "setup" && state.files.length > 0 && state.folder !== null && !state.choosingFolder;
}

function choices(state: BatchState & BatchChoices): BatchChoices {
  return { files: state.files, folder: state.folder, flatten: state.flatten };
}

export function batchReducer(state: BatchState, action: BatchAction): BatchState {
  switch (action.type) {
    case "open":
      return state.phase === "closed" || state.phase === "summary" ? { phase: "choosingFiles", previous: null } : state;
    case "chooseFiles":
      return state.phase === "setup" && !state.choosingFolder ? { phase: "choosingFiles", previous: choices(state) } : state;
    case "filesChosen": {
      if (state.phase !== "choosingFiles") return state;
      const previous = state.previous;
      if (action.files.length === 0) {
        // Cancelled: back where it was, or nothing at all when the batch was only being opened.
        return previous ? { phase: "setup", ...previous, choosingFolder: false, error: null } : CLOSED;
      }
      return {
        phase: "setup",
        files: action.files,
        folder: previous?.folder ?? null,
        flatten: previous?.flatten ?? false,
        choosingFolder: false,
        error: null,
      };
    }
    case "chooseFolder":
      return state.phase === "setup" && !state.choosingFolder ? { ...state, choosingFolder: true } : state;
    case "folderChosen":
      if (state.phase !== "setup" || !state.choosingFolder) return state;
      return { ...state, choosingFolder: false, folder: action.folder ?? state.folder };
    case "setFlatten":
      return state.phase === "setup" ? { ...state, flatten: action.flatten } : state;
    case "start":
      if (!canStart(state) || state.phase !== "setup") return state;
      return {
        phase: "running",
        ...choices(state),
        batchId: action.batchId,
        done: 0,
        total: state.files.length,
        current: null,
        finished: [],
        cancelling: false,
      };
    case "progress": {
      const p = action.progress;
      if (state.phase !== "running" || p.batchId !== state.batchId) return state;
      return {
        ...state,
        done: p.done,
        total: p.total,
        current: p.current,
        finished: p.finished ? [...state.finished, p.finished] : state.finished,
      };
    }
    case "cancel":
      return state.phase === "running" ? { ...state, cancelling: true } : state;
    case "finished":
      if (state.phase !== "running" || action.batchId !== state.batchId) return state;
      return { phase: "summary", outcome: action.outcome };
    case "failed":
      // The batch was refused as a whole (nothing written): back to the choices, with the reason.
      if (state.phase !== "running" || action.batchId !== state.batchId) return state;
      return { phase: "setup", ...choices(state), choosingFolder: false, error: action.error };
    case "close":
      // A running batch is stopped with Cancel, never closed under the user's feet.
      return state.phase === "running" || state.phase === "choosingFiles" ? state : CLOSED;
  }
}

function text(v: unknown): string | null {
  return typeof v === "string" ? v : null;
}
function count(v: unknown): number | null {
  return typeof v === "number" && Number.isInteger(v) && v >= 0 ? v : null;
}
function texts(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
}

/** A "batch-progress" event's payload, or null when it is not one. */
export function parseProgress(payload: unknown): BatchProgress | null {
  if (typeof payload !== "object" || payload === null) return null;
  const p = payload as Record<string, unknown>;
  const batchId = text(p.batchId);
  const done = count(p.done);
  const total = count(p.total);
  if (batchId === null || done === null || total === null || done > total) return null;
  let finished: FinishedFile | null = null;
  if (typeof p.finished === "object" && p.finished !== null) {
    const f = p.finished as Record<string, unknown>;
    const source = text(f.source);
    if (source === null || typeof f.ok !== "boolean") return null;
    finished = { source, output: text(f.output), ok: f.ok, error: text(f.error), notices: texts(f.notices) };
  }
  return { batchId, done, total, current: text(p.current), finished };
}

/** The file name of a path (the part after the last "/"). */
export function baseName(path: string): string {
  const i = path.lastIndexOf("/");
  return i >= 0 ? path.slice(i + 1) : path;
}

/** The line under the progress bar: "Stamping a.pdf (2 of 3)". */
export function progressLine(state: Extract<BatchState, { phase: "running" }>): string {
  if (state.cancelling) {
    return state.current ? `Cancelling after ${baseName(state.current)}…` : "Cancelling…";
  }
  if (state.current) return `Stamping ${baseName(state.current)} (${state.done + 1} of ${state.total})`;
  return `${state.done} of ${state.total} files done`;
}

/** The summary's heading: what was written, what failed, what a cancel left out. */
export function summaryHeading(outcome: BatchOutcome): string {
  const total = outcome.written.length + outcome.failed.length + outcome.notStarted.length;
  const files = (n: number) => `${n} file${n === 1 ? "" : "s"}`;
  const parts = [`Stamped ${outcome.written.length} of ${files(total)}`];
  if (outcome.failed.length > 0) parts.push(`${outcome.failed.length} failed`);
  if (outcome.cancelled) parts.push(`cancelled, ${files(outcome.notStarted.length)} not started`);
  return parts.join("; ") + ".";
}
