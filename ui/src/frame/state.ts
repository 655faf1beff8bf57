// The frame's state and its transitions, as a pure reducer.
import type { DocumentInfo, FieldValues, StampTemplate } from "../ipc/records";
import { pageEntry, placementAt, placementWidth } from "../viewer/geometry";
import { makePlacedStamp, moveStamp, removeStamp, type PlacedStamp } from "./placedStamps";
import { templateFields } from "../editor/fields";

export interface PendingPlacement {
  template: StampTemplate;
  x: number;
  y: number;
  pageIndex: number;
}

export interface PaletteDrag {
  template: StampTemplate;
  x: number;
  y: number;
  overPage: boolean;
}

export interface FrameState {
  doc: DocumentInfo | null;
  currentPage: number;
  zoom: number;
  stamps: StampTemplate[];
  armedStamp: StampTemplate | null;
  placedStamps: PlacedStamp[];
  pendingPlacement: PendingPlacement | null;
  busy: boolean;
  signedDocPending: DocumentInfo | null;
  editingTemplate: StampTemplate | null;
  paletteDrag: PaletteDrag | null;
  settingsMenuOpen: boolean;
  aboutOpen: boolean;
  feedbackOpen: boolean;
}

export const initialFrameState: FrameState = {
  doc: null,
  currentPage: 0,
  zoom: 1,
  stamps: [],
  armedStamp: null,
  placedStamps: [],
  pendingPlacement: null,
  busy: false,
  signedDocPending: null,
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
  | { type: "loadDocument"; doc: DocumentInfo }
  | { type: "setBusy"; busy: boolean }
  | { type: "setStamps"; stamps: StampTemplate[] }
  | { type: "setPage"; page: number }
  | { type: "setZoom"; zoom: number }
  | { type: "arm"; template: StampTemplate | null }
  | { type: "pageClick"; x: number; y: number; pageIndex: number }
  | { type: "fieldValuesSubmitted"; values: FieldValues; id: string }
  | { type: "fieldValuesCancelled" }
  | { type: "addPlacedStamp"; template: StampTemplate; values: FieldValues; x: number; y: number; pageIndex: number; id: string }
  | { type: "moveStamp"; id: string; x: number; y: number }
  | { type: "deleteStamp"; id: string }
  | { type: "signedDocument"; doc: DocumentInfo }
  | { type: "signedAnswer"; proceed: boolean }
  | { type: "editTemplate"; template: StampTemplate | null }
  | { type: "paletteDragStart"; template: StampTemplate; x: number; y: number }
  | { type: "paletteDragMove"; x: number; y: number; overPage: boolean }
  | { type: "paletteDragEnd"; drop: DropPoint | null; id: string }
  | { type: "toggleSettingsMenu" }
  | { type: "closeSettingsMenu" }
  | { type: "setAboutOpen"; open: boolean }
  | { type: "setFeedbackOpen"; open: boolean };

function loadDocument(state: FrameState, doc: DocumentInfo): FrameState {
  return { ...state, doc, currentPage: 0, placedStamps: [] };
}

function dropPalette(state: FrameState, drop: DropPoint | null, id: string): FrameState {
  const drag = state.paletteDrag;
  const ended: FrameState = { ...state, paletteDrag: null };
  if (!drag || !drag.overPage) return ended;
  const page = pageEntry(state.doc, state.currentPage);
  if (!drop || !page) return ended;
  const { x, y } = placementAt(drag.template, drop.px, drop.py, page.height, state.zoom);
  const template = drag.template;
  if (templateFields(template).length > 0) {
    return {
      ...ended,
      pendingPlacement: { template, x, y, pageIndex: state.currentPage },
      armedStamp: null,
    };
  }
  return {
    ...ended,
    placedStamps: [
      ...state.placedStamps,
      makePlacedStamp(template, {}, x, y, state.currentPage, id),
    ],
    armedStamp: null,
  };
}

export function frameReducer(state: FrameState, action: FrameAction): FrameState {
  switch (action.type) {
    case "loadDocument":
      return loadDocument(state, action.doc);
    case "setBusy":
      return { ...state, busy: action.busy };
    case "setStamps":
      return { ...state, stamps: action.stamps };
    case "setPage":
      return { ...state, currentPage: action.page };
    case "setZoom":
      return { ...state, zoom: action.zoom };
    case "arm":
      return { ...state, armedStamp: action.template };
    case "pageClick": {
      const template = state.armedStamp;
      if (!template) return state;
      const w = placementWidth(template);
      return {
        ...state,
        pendingPlacement: { template, x: action.x - w / 2, y: action.y, pageIndex: action.pageIndex },
      };
    }
    case "fieldValuesSubmitted": {
      const pending = state.pendingPlacement;
      const placed = pending
        ? [
            ...state.placedStamps,
            makePlacedStamp(pending.template, action.values, pending.x, pending.y, pending.pageIndex, action.id),
          ]
        : state.placedStamps;
      return { ...state, placedStamps: placed, pendingPlacement: null, armedStamp: null };
    }
    case "fieldValuesCancelled":
      return { ...state, pendingPlacement: null, armedStamp: null };
    case "addPlacedStamp":
      return {
        ...state,
        placedStamps: [
          ...state.placedStamps,
          makePlacedStamp(action.template, action.values, action.x, action.y, action.pageIndex, action.id),
        ],
      };
    case "moveStamp":
      return { ...state, placedStamps: moveStamp(state.placedStamps, action.id, action.x, action.y) };
    case "deleteStamp":
      return { ...state, placedStamps: removeStamp(state.placedStamps, action.id) };
    case "signedDocument":
      return { ...state, signedDocPending: action.doc };
    case "signedAnswer": {
      const pending = state.signedDocPending;
      const cleared = { ...state, signedDocPending: null };
      return action.proceed && pending ? loadDocument(cleared, pending) : cleared;
    }
    case "editTemplate":
      return { ...state, editingTemplate: action.template };
    case "paletteDragStart":
      return {
        ...state,
        paletteDrag: { template: action.template, x: action.x, y: action.y, overPage: false },
      };
    case "paletteDragMove":
      if (!state.paletteDrag) return state;
      return {
        ...state,
        paletteDrag: { ...state.paletteDrag, x: action.x, y: action.y, overPage: action.overPage },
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
  if (result.has_digital_signatures) return { kind: "warn", doc: result };
  return { kind: "load", doc: result };
}
