import { useMemo, useRef, useState } from "react";
import { invoke as windowInvoke } from "../ipc/commands";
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
import type { PaletteNotice } from "./StampPalette";

export interface PaletteFrame {
  /** the palette's list as of now (not as of an earlier render) */
  stamps: () => readonly StampTemplate[];
  refreshStamps: () => Promise<unknown> | void;
  showError: (message: string) => void;
  setEditingTemplate: (t: StampTemplate | null) => void;
  setStamps: (list: StampTemplate[]) => void;
}

const defaultInvoke: Invoke = windowInvoke;

/** The frame's palette and editor-save actions, bound to the frame. */
export function usePaletteActions(frame: PaletteFrame, invoke: Invoke = defaultInvoke, now: () => number = Date.now) {
  const latest = useRef(frame);
  latest.current = frame;
  // The id of the template "+" opened the editor on, until it is saved or the editor closes.
  const created = useRef<string | null>(null);
  const [notice, setNotice] = useState<PaletteNotice | null>(null);
  const actions = useMemo(() => {
    const handles: FrameHandles = {
      refreshStamps: () => latest.current.refreshStamps(),
      showError: (m) => latest.current.showError(m),
      setEditingTemplate: (t) => latest.current.setEditingTemplate(t),
      setStamps: (l) => latest.current.setStamps(l),
      announceImport: (t) => setNotice((n) => ({ id: t.id, text: `Imported \u201c${t.name}\u201d`, seq: (n?.seq ?? 0) + 1 })),
    };
    const stamps = () => latest.current.stamps();
    const run = (p: Promise<Outcome> | Outcome) => Promise.resolve(p).then((o) => applyOutcome(o, handles));
    return {
      onCreateStamp: () => {
        const o = createStamp(now());
        if (o.kind === "done" && o.edit) created.current = o.edit.id;
        void run(o);
      },
      onDuplicateStamp: (t: StampTemplate) => void run(duplicateStamp(t, now())),
      onEditStamp: (t: StampTemplate) => {
        created.current = null;
        handles.setEditingTemplate(t);
      },
      onCloseEditor: () => {
        created.current = null;
        handles.setEditingTemplate(null);
      },
      onDeleteStamp: (id: string) => void run(deleteStamp(invoke, id)),
      onExportStamp: (id: string) => void run(exportStamp(invoke, id)),
      onImportStamp: () => void run(importStamp(invoke)),
      onResetStamps: () => void run(resetStamps(invoke)),
      onMoveStamp: (id: string, direction: MoveDirection) => void run(moveStamp(invoke, stamps(), id, direction)),
      onSaveEditor: async (t: StampTemplate) => {
        const order = created.current === t.id ? [t.id, ...stamps().filter((s) => s.id !== t.id).map((s) => s.id)] : undefined;
        const ok = await run(saveEditedStamp(invoke, t, order));
        if (ok && created.current === t.id) created.current = null;
        return ok;
      },
    };
  }, [invoke, now]);
  return { ...actions, notice };
}
