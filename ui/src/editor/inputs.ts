// How the editor's inputs turn typed text into stored values.

import { DEFAULT_CANVAS_HEIGHT, DEFAULT_CANVAS_WIDTH } from "./templateEditorModel";

/** Typed text read as a decimal number; 0 when it does not read as one. */
export function readNumber(text: string): number {
  const v = parseFloat(text);
  return Number.isFinite(v) ? v : 0;
}

/** A canvas size: the typed number, or the default when it does not read as one or is 0. */
export function readCanvasSize(widthText: string, heightText: string): { width: number; height: number } {
  const w = readNumber(widthText);
  const h = readNumber(heightText);
  return { width: w || DEFAULT_CANVAS_WIDTH, height: h || DEFAULT_CANVAS_HEIGHT };
}

/** What a number input shows: the property, or nothing when it is absent. */
export function numberInputValue(v: unknown): string {
  return typeof v === "number" && Number.isFinite(v) ? String(v) : "";
}

/** What a colour input shows: the property, or #000000 when it is absent. */
export function colourInputValue(v: unknown): string {
  return typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : "#000000";
}
