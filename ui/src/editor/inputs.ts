// How the editor's inputs turn typed text into stored values.

import { DEFAULT_CANVAS_HEIGHT, DEFAULT_CANVAS_WIDTH } from "./templateEditorModel";

/** Typed text read as a decimal number; 0 when it does not read as one. */
export function readNumber(text: string): number {
  const v = parseFloat(text);
  return Number.isFinite(v) ? v : 0;
}

/** A canvas width: the typed number, or 200 when it does not read as one or is 0. */
export function readCanvasWidth(text: string): number {
  return readNumber(text) || DEFAULT_CANVAS_WIDTH;
}

/** A canvas height: the typed number, or 80 when it does not read as one or is 0. */
export function readCanvasHeight(text: string): number {
  return readNumber(text) || DEFAULT_CANVAS_HEIGHT;
}

/** What a number input shows: the property, or nothing when it is absent. */
export function numberInputValue(v: unknown): string {
  return typeof v === "number" && Number.isFinite(v) ? String(v) : "";
}

/** What a colour input shows: the property, or #000000 when it is absent. */
export function colourInputValue(v: unknown): string {
  return typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : "#000000";
}
