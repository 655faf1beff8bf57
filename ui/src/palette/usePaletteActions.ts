import { useMemo, useRef } from "react";
import { invokeCommand } from "../ipc/invoke";
import type { StampTemplate } from "../editor/types";
import {
  applyOutcome,
  createStamp,
  deleteStamp,
  duplicateStamp,
  exportStamp,
  importStamp,
  moveStamp,
  resetStamps,
  saveEditedStamp,
  type FrameHandles,
  type Invoke,
  type Outcome,
} from "./actions";
import type { MoveDirection } from "./reorder";

export interface PaletteFrame {
  /** the palette's list as of now (not as of an earlier render) */
  stamps: () => readonly StampTemplate[];
  refreshStamps: () => Promise<unknown> | void;
  showError: (message: string) => void;
  setEditingTemplate: (t: StampTemplate | null) => void;
  setStamps: (list: StampTemplate[]) => void;
}

const defaultInvoke: Invoke = (name, args) => invokeCommand(name, args ?? {});

/** The frame's palette and editor-save actions, bound to the frame. */
export function usePaletteActions(frame: PaletteFrame, invoke: Invoke = defaultInvoke, now: () => number = Date.now) {
  const latest = useRef(frame);
  latest.current = frame;
  return useMemo(() => {
    const handles: FrameHandles = {
      refreshStamps: () => latest.current.refreshStamps(),
      showError: (m) => latest.current.showError(m),
      setEditingTemplate: (t) => latest.current.setEditingTemplate(t),
      setStamps: (l) => latest.current.setStamps(l),
    };
    const stamps = () => latest.current.stamps();
    const run = (p: Promise<Outcome>) => p.then((o) => applyOutcome(o, handles));
    return {
      onCreateStamp: () => void run(createStamp(invoke, stamps(), now())),
      onDuplicateStamp: (t: StampTemplate) => void run(duplicateStamp(invoke, t, now())),
      onEditStamp: (t: StampTemplate) => handles.setEditingTemplate(t),
      onDeleteStamp: (id: string) => void run(deleteStamp(invoke, id)),
      onExportStamp: (id: string) => void run(exportStamp(invoke, id)),
      onImportStamp: () => void run(importStamp(invoke)),
      onResetStamps: () => void run(resetStamps(invoke)),
      onMoveStamp: (id: string, direction: MoveDirection) => void run(moveStamp(invoke, stamps(), id, direction)),
      onSaveEditor: (t: StampTemplate) => run(saveEditedStamp(invoke, t)),
    };
  }, [invoke, now]);
}
