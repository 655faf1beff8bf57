// The frame's library actions asked for by the palette and the editor. Each runs its commands in
// order through `invoke`, stops at the first failure, and returns what the frame should do next
// (an outcome), which `applyOutcome` carries out.

import type { StampTemplate } from "../editor/types";
import { reorderStamps, type MoveDirection } from "./reorder";

export type { Invoke } from "../ipc/commands";
import type { Invoke } from "../ipc/commands";

export type Outcome =
  | { kind: "error"; message: string }
  | {
      kind: "done";
      /** reload the palette with `get_stamps` */
      refresh: boolean;
      /** open the editor on this template (after the reload) */
      edit?: StampTemplate;
      /** close the editor (after the reload) */
      closeEditor?: boolean;
      /** the palette's new list, without a reload */
      stamps?: StampTemplate[];
      /** a template read from a file into the library (announced after the reload) */
      imported?: { id: string; name: string };
    };

const done = (o: Omit<Extract<Outcome, { kind: "done" }>, "kind">): Outcome => ({ kind: "done", ...o });
const failed = (e: unknown): Outcome => ({ kind: "error", message: e instanceof Error ? e.message : String(e) });

function deepCopy<T>(v: T): T {
  return JSON.parse(JSON.stringify(v)) as T;
}

/** The template "+" creates. */
export function newStampTemplate(nowMs: number): StampTemplate {
  return {
    id: "custom_" + String(nowMs),
    name: "New Stamp",
    fields: [],
    color: "#2f7eda",
    width: 200,
    height: 80,
    rotation: 0,
    elements: [
      { type: "rect", x: 0, y: 0, w: 200, h: 80, fill: "transparent", stroke: "#2f7eda", strokeWidth: 2, cornerRadius: 4 },
      { type: "text", x: 100, y: 40, content: "NEW STAMP", fontSize: 18, fontFamily: "Helvetica-Bold", color: "#2f7eda", align: "center" },
    ],
  };
}

/** A copy of the template under a new id and name. */
export function duplicateTemplate(t: StampTemplate, nowMs: number): StampTemplate {
  return { ...deepCopy(t), id: t.id + "_copy_" + String(nowMs), name: t.name + " (Copy)" };
}

/**
 * "+" opens the editor on a new template without storing anything: it reaches the library (first
 * in the order) only when the editor saves it, so "+" then Cancel leaves nothing behind.
 */
export function createStamp(nowMs: number): Outcome {
  return done({ refresh: false, edit: newStampTemplate(nowMs) });
}

/** Duplicate opens the editor on an unsaved copy; like a new template it is stored on save. */
export function duplicateStamp(template: StampTemplate, nowMs: number): Outcome {
  return done({ refresh: false, edit: duplicateTemplate(template, nowMs) });
}

export async function deleteStamp(invoke: Invoke, id: string): Promise<Outcome> {
  try {
    await invoke("delete_stamp_template", { id });
  } catch (e) {
    return failed(e);
  }
  return done({ refresh: true });
}

export async function exportStamp(invoke: Invoke, id: string): Promise<Outcome> {
  try {
    await invoke("export_stamp_template", { id });
  } catch (e) {
    return failed(e);
  }
  return done({ refresh: false });
}

export async function importStamp(invoke: Invoke): Promise<Outcome> {
  let result: unknown;
  try {
    result = await invoke("import_stamp_template", {});
  } catch (e) {
    return failed(e);
  }
  const added = result !== null && result !== undefined && result !== false;
  const t = result as Partial<StampTemplate> | null;
  const imported = added && t && typeof t === "object" && typeof t.id === "string" ? { id: t.id, name: String(t.name ?? t.id) } : undefined;
  return done({ refresh: added, ...(imported ? { imported } : {}) });
}

export async function resetStamps(invoke: Invoke): Promise<Outcome> {
  try {
    await invoke("reset_stamps_to_default", {});
  } catch (e) {
    return failed(e);
  }
  return done({ refresh: true });
}

export async function moveStamp(invoke: Invoke, stamps: readonly StampTemplate[], id: string, direction: MoveDirection): Promise<Outcome> {
  const list = reorderStamps(stamps, id, direction);
  if (!list) return done({ refresh: false });
  try {
    await invoke("set_stamp_order", { order: list.map((s) => s.id) });
  } catch (e) {
    return failed(e);
  }
  return done({ refresh: false, stamps: list });
}

/**
 * Stores the editor's template; a template made with "+" is then put first in the palette order
 * (`order`: its id followed by the ids of the palette as it is now).
 */
export async function saveEditedStamp(invoke: Invoke, template: StampTemplate, order?: string[]): Promise<Outcome> {
  try {
    await invoke("save_stamp_template", { template });
    if (order) await invoke("set_stamp_order", { order });
  } catch (e) {
    return failed(e);
  }
  return done({ refresh: true, closeEditor: true });
}

export interface FrameHandles {
  refreshStamps: () => Promise<unknown> | void;
  showError: (message: string) => void;
  setEditingTemplate: (t: StampTemplate | null) => void;
  setStamps: (list: StampTemplate[]) => void;
  announceImport?: (t: { id: string; name: string }) => void;
}

/** Carries out an outcome in the frame: error toast, or reload, new list and editor changes. */
export async function applyOutcome(o: Outcome, frame: FrameHandles): Promise<boolean> {
  if (o.kind === "error") {
    frame.showError(o.message);
    return false;
  }
  if (o.stamps) frame.setStamps(o.stamps);
  if (o.refresh) await frame.refreshStamps();
  if (o.edit) frame.setEditingTemplate(o.edit);
  if (o.closeEditor) frame.setEditingTemplate(null);
  if (o.imported) frame.announceImport?.(o.imported);
  return true;
}
