// What the end of a drag or of a transform on the canvas writes back into the element.
// Every function here is pure: it reads the shape's state and returns the properties to merge.
//
// Lines and paths have no position of their own: their shapes stand at the origin and turn
// about it, as the stamp preview and the PDF turn them. When the user drags or transforms such a
// shape, the shape's offset (taken back through its turn) and its scale are folded into the
// coordinates, so what was drawn when the user let go is exactly what is stored.

import { transformPathData } from "./pathData";
import type { ElementPatch, StampElement } from "./types";

/** The state of a shape at the end of a drag or transform, in template units and degrees. */
export interface ShapeState {
  x: number;
  y: number;
  scaleX: number;
  scaleY: number;
  rotation: number;
}

export const MIN_BOX = 5;
export const MIN_FONT_SIZE = 4;

/** Drops floating-point noise (44.99999999999994) far below anything the eye can see. */
function tidy(patch: ElementPatch): ElementPatch {
  const out: ElementPatch = {};
  for (const [k, v] of Object.entries(patch)) {
    out[k] = typeof v === "number" ? Math.round(v * 1e6) / 1e6 + 0 : v;
  }
  return out;
}

const num = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? v : fallback);

/** The shape's offset expressed in the element's own (unturned) frame. */
function offsetInOwnFrame(x: number, y: number, rotation: number): { dx: number; dy: number } {
  const a = (-rotation * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  return { dx: x * c - y * s, dy: x * s + y * c };
}

/** Folds the shape's offset and scale into a line's or a path's coordinates. */
function foldIntoCoordinates(el: StampElement, st: ShapeState): ElementPatch {
  const { dx, dy } = offsetInOwnFrame(st.x, st.y, st.rotation);
  if (el.type === "line") {
    return {
      x1: num(el.x1, 0) * st.scaleX + dx,
      y1: num(el.y1, 0) * st.scaleY + dy,
      x2: num(el.x2, 0) * st.scaleX + dx,
      y2: num(el.y2, 0) * st.scaleY + dy,
    };
  }
  if (el.type === "path") {
    return { d: transformPathData(el.d ?? "", { sx: st.scaleX, sy: st.scaleY, tx: dx, ty: dy }) };
  }
  return {};
}

/** Properties written when element `el` has been dragged to the shape position (x, y). */
export function dragEndPatch(el: StampElement, st: Pick<ShapeState, "x" | "y"> & { rotation?: number }): ElementPatch {
  return tidy(dragEnd(el, st));
}

function dragEnd(el: StampElement, st: Pick<ShapeState, "x" | "y"> & { rotation?: number }): ElementPatch {
  switch (el.type) {
    case "line":
    case "path":
      return foldIntoCoordinates(el, { x: st.x, y: st.y, scaleX: 1, scaleY: 1, rotation: st.rotation ?? num(el.rotation, 0) });
    case "ellipse":
      return { cx: st.x, cy: st.y };
    case "text":
    case "rect":
    case "image":
      // A text's shape stands at its anchor (for centred text, the box's left edge plus half
      // the canvas width), so its position is the text's x and y.
      return { x: st.x, y: st.y };
  }
}

/**
 * How much a resize scaled a text: by the side handles its width, by the top and bottom handles
 * its height; a corner takes whichever changed more. A text has one size, so both follow.
 */
export function textScale(st: Pick<ShapeState, "scaleX" | "scaleY">): number {
  return Math.abs(st.scaleY - 1) > Math.abs(st.scaleX - 1) ? st.scaleY : st.scaleX;
}

/** Properties written at the end of a transform (resize or turn); the shape's scale is then reset to 1. */
export function transformEndPatch(el: StampElement, st: ShapeState): ElementPatch {
  return tidy(transformEnd(el, st));
}

function transformEnd(el: StampElement, st: ShapeState): ElementPatch {
  switch (el.type) {
    case "rect":
    case "image":
      return {
        x: st.x,
        y: st.y,
        w: Math.max(MIN_BOX, num(el.w, 50) * st.scaleX),
        h: Math.max(MIN_BOX, num(el.h, 50) * st.scaleY),
        rotation: st.rotation,
      };
    case "ellipse":
      return {
        cx: st.x,
        cy: st.y,
        rx: Math.max(MIN_BOX, num(el.rx, 20) * st.scaleX),
        ry: Math.max(MIN_BOX, num(el.ry, 20) * st.scaleY),
        rotation: st.rotation,
      };
    case "text":
      return {
        x: st.x,
        y: st.y,
        fontSize: Math.max(MIN_FONT_SIZE, num(el.fontSize, 12) * textScale(st)),
        rotation: st.rotation,
      };
    case "line":
    case "path":
      return { ...foldIntoCoordinates(el, st), rotation: st.rotation };
  }
}
