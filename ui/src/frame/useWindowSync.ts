import { useEffect } from "react";
import { windowOp } from "../ipc/windowOps";
import { PRODUCT_NAME } from "../settings";
import { windowTitle } from "./documentName";
import { isDirty, redoAvailable, undoAvailable, type FrameState } from "./state";

/** Keeps the window's title and its menu's document items in step with the frame. */
export function useWindowSync(state: FrameState): void {
  const dirty = isDirty(state);
  const path = state.doc?.path ?? null;
  useEffect(() => {
    document.title = windowTitle(PRODUCT_NAME, path, dirty);
  }, [path, dirty]);

  const undo = undoAvailable(state);
  const redo = redoAvailable(state);
  const save = path !== null && !state.readOnly && !state.busy;
  const duplicate = state.selectedStampId !== null && !state.readOnly && (state.doc?.page_count ?? 0) > 1;
  const reshape = state.selectedStampId !== null && !state.readOnly;
  useEffect(() => {
    windowOp({ action: "menu_state", data: { undo, redo, save, duplicate, reshape, close: true } });
  }, [undo, redo, save, duplicate, reshape]);
}
