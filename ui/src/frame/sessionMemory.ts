// The working session the page keeps in the core's memory: the open document and its placed
// stamps. When the window has to reload the page (a script held it and it stopped answering),
// the new page recalls the session at start and comes back to the same document and stamps.
import type { DocumentInfo, WorkSession } from "../ipc/records";
import type { PlacedStamp } from "./placedStamps";
import type { FrameState } from "./state";

/** What the page remembers beside the document's path (sent as JSON text, given back unchanged). */
export interface RememberedWork {
  version: 1;
  placedStamps: PlacedStamp[];
  /** True when the stamps held changes no save had written. */
  dirty: boolean;
  savedPath: string | null;
  readOnly: boolean;
  currentPage: number;
}

/** The arguments of `remember_session` for a state; an empty path when no document is open. */
export function sessionOf(state: FrameState): { documentPath: string; state: string } {
  if (!state.doc) return { documentPath: "", state: "{}" };
  const work: RememberedWork = {
    version: 1,
    placedStamps: state.placedStamps,
    dirty: state.placedStamps !== state.savedStamps,
    savedPath: state.savedPath,
    readOnly: state.readOnly,
    currentPage: state.currentPage,
  };
  return { documentPath: state.doc.path, state: JSON.stringify(work) };
}

function isFiniteNumber(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

function isPlacedStamp(v: unknown): v is PlacedStamp {
  if (typeof v !== "object" || v === null) return false;
  const s = v as Record<string, unknown>;
  return (
    typeof s.id === "string" &&
    typeof s.template_id === "string" &&
    typeof s.template_name === "string" &&
    Number.isInteger(s.page_index) &&
    (s.page_index as number) >= 0 &&
    ["x", "y", "width", "height"].every((k) => isFiniteNumber(s[k]))
  );
}

/** The session `recall_session` gave back, checked; null when there is none or it is not ours. */
export function readSession(
  session: WorkSession | null | undefined,
): { documentPath: string; work: RememberedWork } | null {
  if (!session || typeof session.document_path !== "string" || session.document_path === "") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(session.state);
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null) return null;
  const w = parsed as Record<string, unknown>;
  if (w.version !== 1 || !Array.isArray(w.placedStamps) || !w.placedStamps.every(isPlacedStamp)) return null;
  return {
    documentPath: session.document_path,
    work: {
      version: 1,
      placedStamps: w.placedStamps,
      dirty: w.dirty === true,
      savedPath: typeof w.savedPath === "string" ? w.savedPath : null,
      readOnly: w.readOnly === true,
      currentPage: Number.isInteger(w.currentPage) ? (w.currentPage as number) : 0,
    },
  };
}

/**
 * `loaded` (the document just opened again, as "loadDocument" leaves it) with the remembered
 * work put back: the placed stamps (those on pages the document still has), whether they were
 * saved, where they were saved to, and the page shown. Undo starts afresh.
 */
export function restoreWork(loaded: FrameState, doc: DocumentInfo, work: RememberedWork): FrameState {
  const stamps = work.placedStamps.filter((s) => s.page_index < doc.page_count);
  const lastPage = Math.max(0, doc.page_count - 1);
  return {
    ...loaded,
    placedStamps: stamps,
    // Unchanged since the last save: the stamps are what the saved state holds.
    savedStamps: work.dirty ? loaded.savedStamps : stamps,
    savedPath: work.savedPath,
    readOnly: work.readOnly,
    armedStamp: work.readOnly ? null : loaded.armedStamp,
    currentPage: Math.min(Math.max(0, work.currentPage), lastPage),
  };
}
