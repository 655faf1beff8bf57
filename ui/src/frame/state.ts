// The frame's state and its transitions, as a pure reducer.
import type { DocumentInfo, FieldValues, StampTemplate } from "../ipc/records";
import { pageEntry } from "../viewer/geometry";
import {
  keepOnPage,
  nudged,
  placementAtPoint,
  placementBox,
  placementSize,
  type DropTarget,
} from "../viewer/placement";
import { reshaped, scaledBy, turnedBy } from "../viewer/reshape";
import { canRedo, canUndo, record, redo, undo, type History } from "./history";
import { templateFields } from "../editor/fields";
import { copiesOnPages, makePlacedStamp, moveStamp, removeStamp, type PlacedStamp } from "./placedStamps";
import { readBackStamps } from "./readBackStamps";
import { restoreWork, type RememberedWork } from "./sessionMemory";
import { openWarning, type SignatureWarning } from "./signatureWarnings";

export interface PendingPlacement {
  template: StampTemplate;
  x: number;
  y: number;
  pageIndex: number;
  /** Set when the dialog changes the values of a placed stamp instead of placing a new one. */
  stampId?: string;
  /** The values the dialog starts with (a placed stamp's own). */
  values?: FieldValues;
}

export interface PaletteDrag {
  template: StampTemplate;
  x: number;
  y: number;
  overPage: boolean;
  /** The visible page under the pointer, for the ghost; null when not over one. */
  target?: DropTarget | null;
}

/** What waits for the answer to "Save changes to NAME?". */
export type LeaveIntent =
  | { kind: "close" }
  | { kind: "open" }
  | { kind: "openPath"; path: string };

export interface FrameState {
  doc: DocumentInfo | null;
  currentPage: number;
  zoom: number;
  /** The zoom a document opens at (the user's setting). */
  defaultZoom: number;
  stamps: StampTemplate[];
  armedStamp: StampTemplate | null;
  placedStamps: PlacedStamp[];
  /** Undo steps of `placedStamps` (the present is `placedStamps` itself). */
  stampHistory: Omit<History<PlacedStamp[]>, "present">;
  /** The stamps as last loaded or saved: the document is unsaved while they differ. */
  savedStamps: PlacedStamp[];
  /** Where "Save" last wrote this document with its annotations; null: never saved by us. */
  savedPath: string | null;
  /** A signed document opened for viewing only. */
  readOnly: boolean;
  selectedStampId: string | null;
  /** The stamp "Duplicate to Pages…" asks about; while set, its dialog is shown. */
  duplicatingStampId: string | null;
  pendingPlacement: PendingPlacement | null;
  leave: LeaveIntent | null;
  busy: boolean;
  signedDocPending: DocumentInfo | null;
  /** A save waiting for the user's word on what it does to the signatures. */
  pendingSave: { flatten: boolean; destination: string; warning: SignatureWarning } | null;
  editingTemplate: StampTemplate | null;
  paletteDrag: PaletteDrag | null;
  settingsMenuOpen: boolean;
  aboutOpen: boolean;
  feedbackOpen: boolean;
}

const NO_STAMPS: PlacedStamp[] = [];

export const initialFrameState: FrameState = {
  doc: null,
  currentPage: 0,
  zoom: 1,
  defaultZoom: 1,
  stamps: [],
  armedStamp: null,
  placedStamps: NO_STAMPS,
  stampHistory: { past: [], future: [], gesture: null },
  savedStamps: NO_STAMPS,
  savedPath: null,
  readOnly: false,
  selectedStampId: null,
  duplicatingStampId: null,
  pendingPlacement: null,
  leave: null,
  busy: false,
  signedDocPending: null,
  pendingSave: null,
  editingTemplate: null,
  paletteDrag: null,
  settingsMenuOpen: false,
  aboutOpen: false,
  feedbackOpen: false,
};

/** Where a palette drag was released, relative to the page container (null: no container). */
export interface DropPoint {
  px: number;
  py: number;
}

export type FrameAction =
  | { type: "loadDocument"; doc: DocumentInfo; readOnly?: boolean }
  /** The document opened again after the page was reloaded, with the work remembered for it. */
  | { type: "restoreSession"; doc: DocumentInfo; work: RememberedWork }
  | { type: "setBusy"; busy: boolean }
  | { type: "setStamps"; stamps: StampTemplate[] }
  | { type: "setPage"; page: number }
  | { type: "setZoom"; zoom: number }
  | { type: "setDefaultZoom"; zoom: number }
  | { type: "arm"; template: StampTemplate | null }
  | { type: "pageClick"; x: number; y: number; pageIndex: number; id?: string }
  | { type: "placeInMiddle"; template: StampTemplate; id: string }
  | { type: "fieldValuesSubmitted"; values: FieldValues; id: string }
  | { type: "fieldValuesCancelled" }
  | { type: "addPlacedStamp"; template: StampTemplate; values: FieldValues; x: number; y: number; pageIndex: number; id: string }
  | { type: "moveStamp"; id: string; x: number; y: number; gesture?: string }
  | { type: "nudgeStamp"; id: string; dx: number; dy: number; gesture?: string }
  /** Larger or smaller by a keyboard step (aspect kept), kept on the page. */
  | { type: "resizeStampBy"; id: string; step: 1 | -1; large: boolean; gesture?: string }
  /** Turned by a keyboard step, kept on the page. */
  | { type: "turnStampBy"; id: string; step: 1 | -1; large: boolean; gesture?: string }
  /** A stamp resized or turned: the whole new record (same id). */
  | { type: "changeStamp"; stamp: PlacedStamp; gesture?: string }
  | { type: "askDuplicate"; id: string }
  | { type: "duplicateCancelled" }
  /** Copies to `pages` (0-based), with the new stamps' ids in the same order. */
  | { type: "duplicateToPages"; id: string; pages: number[]; ids: string[] }
  | { type: "deleteStamp"; id: string }
  | { type: "selectStamp"; id: string | null }
  | { type: "refillStamp"; id: string }
  | { type: "undo" }
  | { type: "redo" }
  | { type: "saved"; stamps: PlacedStamp[]; path: string | null; doc?: DocumentInfo }
  | { type: "askLeave"; intent: LeaveIntent }
  | { type: "leaveAnswered" }
  | { type: "signedDocument"; doc: DocumentInfo }
  | { type: "signedAnswer"; proceed: boolean }
  | { type: "saveWarning"; flatten: boolean; destination: string; warning: SignatureWarning }
  | { type: "saveWarningAnswered" }
  | { type: "editTemplate"; template: StampTemplate | null }
  | { type: "paletteDragStart"; template: StampTemplate; x: number; y: number }
  | { type: "paletteDragMove"; x: number; y: number; overPage: boolean; target?: DropTarget | null }
  | { type: "paletteDragEnd"; drop: DropPoint | null; id: string }
  | { type: "toggleSettingsMenu" }
  | { type: "closeSettingsMenu" }
  | { type: "setAboutOpen"; open: boolean }
  | { type: "setFeedbackOpen"; open: boolean };

/** True while the open document has changes that no save holds. */
export function isDirty(state: FrameState): boolean {
  return state.doc !== null && state.placedStamps !== state.savedStamps;
}

export function undoAvailable(state: FrameState): boolean {
  return canUndo({ ...state.stampHistory, present: state.placedStamps });
}

export function redoAvailable(state: FrameState): boolean {
  return canRedo({ ...state.stampHistory, present: state.placedStamps });
}

/** Makes `next` the placed stamps, as one undo step (or part of the gesture's step). */
function changeStamps(state: FrameState, next: PlacedStamp[], gesture: string | null = null): FrameState {
  if (state.readOnly) return state;  // a document opened for viewing only shows its stamps as they are
  const h = record({ ...state.stampHistory, present: state.placedStamps }, next, gesture);
  const { present, ...stampHistory } = h;
  const selected = present.some((s) => s.id === state.selectedStampId) ? state.selectedStampId : null;
  return { ...state, placedStamps: present, stampHistory, selectedStampId: selected };
}

function stepHistory(state: FrameState, step: typeof undo<PlacedStamp[]>): FrameState {
  const { present, ...stampHistory } = step({ ...state.stampHistory, present: state.placedStamps });
  const selected = present.some((s) => s.id === state.selectedStampId) ? state.selectedStampId : null;
  return { ...state, placedStamps: present, stampHistory, selectedStampId: selected };
}

function loadDocument(state: FrameState, doc: DocumentInfo, readOnly = false): FrameState {
  // The document's own stamps come back as placed stamps: unchanged, they are nothing to save.
  const own = readBackStamps(doc);
  const stamps = own.length > 0 ? own : NO_STAMPS;
  return {
    ...state,
    doc,
    currentPage: 0,
    // In the same update as the document: its first page is asked for once, at this zoom.
    zoom: state.defaultZoom,
    placedStamps: stamps,
    savedStamps: stamps,
    stampHistory: { past: [], future: [], gesture: null },
    savedPath: null,
    readOnly,
    selectedStampId: null,
    duplicatingStampId: null,
    pendingPlacement: null,
    armedStamp: readOnly ? null : state.armedStamp,
  };
}

/** Places a template at once (no fields) or asks for its values, at a box already on the page. */
function placeOrAsk(
  state: FrameState,
  template: StampTemplate,
  box: { x: number; y: number },
  pageIndex: number,
  id: string,
): FrameState {
  if (templateFields(template).length > 0) {
    return { ...state, pendingPlacement: { template, x: box.x, y: box.y, pageIndex }, armedStamp: null };
  }
  const placed = changeStamps(state, [
    ...state.placedStamps,
    makePlacedStamp(template, {}, box.x, box.y, pageIndex, id),
  ]);
  return { ...placed, armedStamp: null, selectedStampId: id };
}

function dropPalette(state: FrameState, drop: DropPoint | null, id: string): FrameState {
  const drag = state.paletteDrag;
  const ended: FrameState = { ...state, paletteDrag: null };
  if (!drag || !drag.overPage || state.readOnly) return ended;
  const page = pageEntry(state.doc, state.currentPage);
  if (!drop || !page) return ended;
  const box = placementBox(drag.template, drop.px, drop.py, page, state.zoom);
  return placeOrAsk(ended, drag.template, box, state.currentPage, id);
}

function submitValues(state: FrameState, values: FieldValues, id: string): FrameState {
  const pending = state.pendingPlacement;
  const closed: FrameState = { ...state, pendingPlacement: null, armedStamp: null };
  if (!pending) return closed;
  if (pending.stampId !== undefined) {
    const target = pending.stampId;
    const next = state.placedStamps.map((s) => (s.id === target ? { ...s, fields: { ...values } } : s));
    return changeStamps(closed, next);
  }
  const placed = changeStamps(closed, [
    ...state.placedStamps,
    makePlacedStamp(pending.template, values, pending.x, pending.y, pending.pageIndex, id),
  ]);
  return { ...placed, selectedStampId: id };
}

/** The template whose fields a placed stamp is refilled through: its own, or one rebuilt. */
function refillTemplate(state: FrameState, stamp: PlacedStamp): StampTemplate {
  const own = state.stamps.find((t) => t.id === stamp.template_id);
  if (own) return own;
  return {
    id: stamp.template_id,
    name: stamp.template_name,
    fields: Object.keys(stamp.fields ?? {}).map((key) => ({ key, label: key, field_type: "text", default_value: "" })),
    color: stamp.color ?? "",
  };
}

export function frameReducer(state: FrameState, action: FrameAction): FrameState {
  switch (action.type) {
    case "loadDocument":
      return loadDocument(state, action.doc, action.readOnly ?? false);
    case "restoreSession":
      return restoreWork(loadDocument(state, action.doc, action.work.readOnly), action.doc, action.work);
    case "setBusy":
      return { ...state, busy: action.busy };
    case "setStamps":
      return { ...state, stamps: action.stamps };
    case "setPage":
      return { ...state, currentPage: action.page, selectedStampId: null };
    case "setZoom":
      return { ...state, zoom: action.zoom };
    case "setDefaultZoom":
      return { ...state, defaultZoom: action.zoom };
    case "arm":
      return { ...state, armedStamp: state.readOnly ? null : action.template };
    case "pageClick": {
      const template = state.armedStamp;
      if (!template) return state.selectedStampId ? { ...state, selectedStampId: null } : state;
      const page = pageEntry(state.doc, action.pageIndex);
      if (!page || state.readOnly) return state;
      const box = placementAtPoint(template, action.x, action.y, page);
      return placeOrAsk(state, template, box, action.pageIndex, action.id ?? "");
    }
    case "placeInMiddle": {
      // From the keyboard: the stamp in the middle of the page shown.
      const page = pageEntry(state.doc, state.currentPage);
      if (!page || state.readOnly) return state;
      const size = placementSize(action.template);
      const box = keepOnPage(
        { x: (page.width - size.width) / 2, y: (page.height - size.height) / 2, ...size, rotation: action.template.rotation },
        page,
      );
      return placeOrAsk(state, action.template, box, state.currentPage, action.id);
    }
    case "fieldValuesSubmitted":
      return submitValues(state, action.values, action.id);
    case "fieldValuesCancelled":
      return { ...state, pendingPlacement: null, armedStamp: null };
    case "addPlacedStamp":
      if (state.readOnly) return state;
      return changeStamps(state, [
        ...state.placedStamps,
        makePlacedStamp(action.template, action.values, action.x, action.y, action.pageIndex, action.id),
      ]);
    case "moveStamp": {
      const stamp = state.placedStamps.find((s) => s.id === action.id);
      const page = stamp && pageEntry(state.doc, stamp.page_index);
      if (!stamp) return state;
      const box = page ? keepOnPage({ ...stamp, x: action.x, y: action.y }, page) : { x: action.x, y: action.y };
      if (box.x === stamp.x && box.y === stamp.y) return state;
      return changeStamps(state, moveStamp(state.placedStamps, action.id, box.x, box.y), action.gesture ?? null);
    }
    case "nudgeStamp": {
      const stamp = state.placedStamps.find((s) => s.id === action.id);
      const page = stamp && pageEntry(state.doc, stamp.page_index);
      if (!stamp || !page) return state;
      const box = nudged(stamp, action.dx, action.dy, page);
      if (box.x === stamp.x && box.y === stamp.y) return state;
      return changeStamps(state, moveStamp(state.placedStamps, action.id, box.x, box.y), action.gesture ?? null);
    }
    case "resizeStampBy":
    case "turnStampBy": {
      const stamp = state.placedStamps.find((s) => s.id === action.id);
      const page = stamp && pageEntry(state.doc, stamp.page_index);
      if (!stamp || !page) return state;
      const box =
        action.type === "resizeStampBy"
          ? scaledBy(stamp, action.step, action.large, page)
          : turnedBy(stamp, action.step, action.large, page);
      if (box === stamp) return state;
      const next = reshaped(stamp, box);
      const stamps = state.placedStamps.map((s) => (s.id === stamp.id ? next : s));
      return changeStamps(state, stamps, action.gesture ?? null);
    }
    case "changeStamp": {
      const next = action.stamp;
      if (state.readOnly || !state.placedStamps.some((s) => s.id === next.id)) return state;
      const stamps = state.placedStamps.map((s) => (s.id === next.id ? next : s));
      return changeStamps(state, stamps, action.gesture ?? null);
    }
    case "askDuplicate":
      if (state.readOnly || !state.placedStamps.some((s) => s.id === action.id)) return state;
      return { ...state, duplicatingStampId: action.id, selectedStampId: action.id };
    case "duplicateCancelled":
      return { ...state, duplicatingStampId: null };
    case "duplicateToPages": {
      const closed = { ...state, duplicatingStampId: null };
      const stamp = state.placedStamps.find((s) => s.id === action.id);
      if (!stamp || state.readOnly) return closed;
      const copies = copiesOnPages(stamp, action.pages, action.ids, (copy) => {
        const page = pageEntry(state.doc, copy.page_index);
        return page ? keepOnPage(copy, page) : copy;
      });
      if (copies.length === 0) return closed;
      return changeStamps(closed, [...state.placedStamps, ...copies]);
    }
    case "deleteStamp":
      return changeStamps(state, removeStamp(state.placedStamps, action.id));
    case "selectStamp":
      return { ...state, selectedStampId: action.id };
    case "refillStamp": {
      const stamp = state.placedStamps.find((s) => s.id === action.id);
      if (!stamp || state.readOnly) return state;
      const template = refillTemplate(state, stamp);
      if (templateFields(template).length === 0) return { ...state, selectedStampId: stamp.id };
      return {
        ...state,
        selectedStampId: stamp.id,
        pendingPlacement: {
          template,
          x: stamp.x,
          y: stamp.y,
          pageIndex: stamp.page_index,
          stampId: stamp.id,
          values: { ...stamp.fields },
        },
      };
    }
    case "undo":
      return stepHistory(state, undo);
    case "redo":
      return stepHistory(state, redo);
    case "saved":
      // With `doc`: the file just written is now the open document, its stamps those shown.
      return {
        ...state,
        ...(action.doc ? { doc: action.doc, placedStamps: action.stamps } : {}),
        savedStamps: action.stamps,
        savedPath: action.path ?? state.savedPath,
        stampHistory: { ...state.stampHistory, gesture: null },
      };
    case "askLeave":
      return { ...state, leave: action.intent };
    case "leaveAnswered":
      return { ...state, leave: null };
    case "signedDocument":
      return { ...state, signedDocPending: action.doc };
    case "signedAnswer": {
      // Continue: the document opens for stamping. Cancel: it opens for viewing only.
      const pending = state.signedDocPending;
      const cleared = { ...state, signedDocPending: null };
      return pending ? loadDocument(cleared, pending, !action.proceed) : cleared;
    }
    case "saveWarning":
      return {
        ...state,
        pendingSave: { flatten: action.flatten, destination: action.destination, warning: action.warning },
      };
    case "saveWarningAnswered":
      return { ...state, pendingSave: null };
    case "editTemplate":
      return { ...state, editingTemplate: action.template };
    case "paletteDragStart":
      return {
        ...state,
        paletteDrag: { template: action.template, x: action.x, y: action.y, overPage: false, target: null },
      };
    case "paletteDragMove":
      if (!state.paletteDrag) return state;
      return {
        ...state,
        paletteDrag: {
          ...state.paletteDrag,
          x: action.x,
          y: action.y,
          overPage: action.overPage,
          target: action.target ?? null,
        },
      };
    case "paletteDragEnd":
      return dropPalette(state, action.drop, action.id);
    case "toggleSettingsMenu":
      return { ...state, settingsMenuOpen: !state.settingsMenuOpen };
    case "closeSettingsMenu":
      return { ...state, settingsMenuOpen: false };
    case "setAboutOpen":
      return { ...state, aboutOpen: action.open, settingsMenuOpen: false };
    case "setFeedbackOpen":
      return { ...state, feedbackOpen: action.open, settingsMenuOpen: false };
  }
}

/** Only the stamps of the page shown. */
export function stampsOfPage(stamps: PlacedStamp[], pageIndex: number): PlacedStamp[] {
  return stamps.filter((s) => s.page_index === pageIndex);
}

/** What to do with the answer of an open command. */
export type OpenPlan =
  | { kind: "nothing" }
  | { kind: "warn"; doc: DocumentInfo }
  | { kind: "load"; doc: DocumentInfo };

export function planOpen(result: DocumentInfo | null | undefined): OpenPlan {
  if (!result) return { kind: "nothing" };
  if (openWarning(result)) return { kind: "warn", doc: result };
  return { kind: "load", doc: result };
}
