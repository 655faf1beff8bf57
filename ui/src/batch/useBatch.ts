import { useCallback, useEffect, useReducer, useRef } from "react";
import { invoke as windowInvoke, type CommandResults, type Invoke } from "../ipc/commands";
import { errorText, listenEvent } from "../ipc/invoke";
import type { SaveStamp } from "../ipc/records";
import { windowOp } from "../ipc/windowOps";
import { batchReducer, CLOSED, parseProgress, type BatchOutcome, type BatchState } from "./batchState";

/** The core's progress event of a running batch. */
export const BATCH_PROGRESS_EVENT = "batch-progress";
/** The native menu's "Stamp Other Files…". */
export const STAMP_OTHERS_MENU_EVENT = "menu-stamp-other-files";

export type { Invoke };

export interface BatchOptions {
  /** The stamps placed on the open document, as saved (read when the batch starts). */
  stamps: () => SaveStamp[];
  showError: (message: string) => void;
  invoke?: Invoke;
}

export interface BatchControls {
  state: BatchState;
  open: () => void;
  chooseFiles: () => void;
  chooseFolder: () => void;
  setFlatten: (flatten: boolean) => void;
  start: () => void;
  cancel: () => void;
  close: () => void;
  openFolder: () => void;
}

let batchCount = 0;
function newBatchId(): string {
  batchCount += 1;
  return `batch-${Date.now().toString(36)}-${batchCount}`;
}

function subscribe(event: string, handler: (payload: unknown) => void): () => void {
  try {
    return listenEvent(event, handler);
  } catch (error) {
    console.warn(`${event}:`, error);
    return () => {};
  }
}

/** "Stamp Other Files…": the dialog's state and the commands behind its buttons. */
export function useBatch({ stamps, showError, invoke = windowInvoke }: BatchOptions): BatchControls {
  const [state, dispatch] = useReducer(batchReducer, CLOSED);
  const latest = useRef(state);
  latest.current = state;

  const pickFiles = useCallback(async () => {
    try {
      const files = (await invoke("choose_batch_files")) as CommandResults["choose_batch_files"] | null;
      dispatch({ type: "filesChosen", files: files ?? [] });
    } catch (error) {
      dispatch({ type: "filesChosen", files: [] });
      showError(`Could not choose the files: ${errorText(error)}`);
    }
  }, [invoke, showError]);

  const open = useCallback(() => {
    const s = latest.current;
    if (s.phase !== "closed" && s.phase !== "summary") return;
    if (stamps().length === 0) {
      showError("Place stamps on this document first: they are what is applied to the other files.");
      return;
    }
    dispatch({ type: "open" });
    void pickFiles();
  }, [stamps, showError, pickFiles]);

  const chooseFiles = useCallback(() => {
    if (latest.current.phase !== "setup") return;
    dispatch({ type: "chooseFiles" });
    void pickFiles();
  }, [pickFiles]);

  const chooseFolder = useCallback(() => {
    const s = latest.current;
    if (s.phase !== "setup" || s.choosingFolder) return;
    dispatch({ type: "chooseFolder" });
    (invoke("choose_batch_folder") as Promise<CommandResults["choose_batch_folder"]>)
      .then((folder) => dispatch({ type: "folderChosen", folder: folder ?? null }))
      .catch((error) => {
        dispatch({ type: "folderChosen", folder: null });
        showError(`Could not choose the folder: ${errorText(error)}`);
      });
  }, [invoke, showError]);

  const start = useCallback(() => {
    const s = latest.current;
    if (s.phase !== "setup" || s.folder === null || s.files.length === 0 || s.choosingFolder) return;
    const batchId = newBatchId();
    dispatch({ type: "start", batchId });
    (
      invoke("stamp_batch", {
        batchId,
        sourcePaths: s.files,
        stamps: stamps(),
        folder: s.folder,
        flatten: s.flatten,
      }) as Promise<CommandResults["stamp_batch"]>
    )
      .then((outcome) => dispatch({ type: "finished", batchId, outcome }))
      .catch((error) => dispatch({ type: "failed", batchId, error: errorText(error) }));
  }, [invoke, stamps]);

  const cancel = useCallback(() => {
    const s = latest.current;
    if (s.phase !== "running" || s.cancelling) return;
    dispatch({ type: "cancel" });
    void invoke("cancel_batch", { batchId: s.batchId }).catch(() => {});
  }, [invoke]);

  const openFolder = useCallback(() => {
    const s = latest.current;
    if (s.phase !== "summary") return;
    // The window opens the folder of the path it is given: a file inside the chosen folder.
    windowOp({ action: "open_folder", data: { path: `${s.outcome.folder}/.` } });
  }, []);

  useEffect(
    () => subscribe(BATCH_PROGRESS_EVENT, (payload) => {
      const progress = parseProgress(payload);
      if (progress) dispatch({ type: "progress", progress });
    }),
    [],
  );
  useEffect(() => subscribe(STAMP_OTHERS_MENU_EVENT, () => open()), [open]);

  return {
    state,
    open,
    chooseFiles,
    chooseFolder,
    setFlatten: useCallback((flatten: boolean) => dispatch({ type: "setFlatten", flatten }), []),
    start,
    cancel,
    close: useCallback(() => dispatch({ type: "close" }), []),
    openFolder,
  };
}
