// The elements the toolbar's add buttons create, sized from the canvas, and the fit of an
// imported picture.

import type { EllipseElement, ImageElement, LineElement, RectElement, StampElement, TextElement } from "./types";

export type AddKind = "rect" | "text" | "line" | "ellipse";

/** Default shape width and height: d = min(60, W/4), p = min(40, 0.4·H). */
function defaultSize(W: number, H: number): { d: number; p: number } {
  return { d: Math.min(60, 0.25 * W), p: Math.min(40, 0.4 * H) };
}

export function newRect(W: number, H: number): RectElement {
  const { d, p } = defaultSize(W, H);
  return { type: "rect", x: 10, y: 10, w: d, h: p, fill: "#cccccc", stroke: "#333333", strokeWidth: 1 };
}

export function newText(_W: number, H: number): TextElement {
  return { type: "text", x: 10, y: 10, content: "Text", fontSize: Math.min(14, 0.3 * H), fontFamily: "Helvetica", color: "#000000" };
}

export function newLine(W: number, H: number): LineElement {
  return { type: "line", x1: 10, y1: 0.5 * H, x2: Math.min(100, 0.4 * W), y2: 0.5 * H, stroke: "#333333", strokeWidth: 1 };
}

export function newEllipse(W: number, H: number): EllipseElement {
  const { d, p } = defaultSize(W, H);
  return { type: "ellipse", cx: 10 + d / 2, cy: 10 + p / 2, rx: d / 2, ry: p / 2, stroke: "#333333", strokeWidth: 1 };
}

export function newElement(kind: AddKind, W: number, H: number): RectElement | TextElement | LineElement | EllipseElement {
  switch (kind) {
    case "rect":
      return newRect(W, H);
    case "text":
      return newText(W, H);
    case "line":
      return newLine(W, H);
    case "ellipse":
      return newEllipse(W, H);
  }
}

/**
 * An image element for a picture of natural size nw × nh: centred, within 80 % of the canvas
 * each way, aspect ratio kept, never enlarged.
 */
export function fittedImage(src: string, nw: number, nh: number, W: number, H: number): ImageElement {
  const k = Math.min((0.8 * W) / nw, (0.8 * H) / nh, 1);
  const w = nw * k;
  const h = nh * k;
  return { type: "image", x: (W - w) / 2, y: (H - h) / 2, w, h, src };
}

/** How far each new element stands from the last one at the same spot, in template units. */
export const CASCADE_STEP = 8;

/** The point a new element is placed by: its top-left corner (a line's start, an ellipse's box). */
function anchorOf(el: StampElement): [number, number] {
  switch (el.type) {
    case "line":
      return [el.x1 ?? 0, el.y1 ?? 0];
    case "ellipse":
      return [(el.cx ?? 0) - (el.rx ?? 0), (el.cy ?? 0) - (el.ry ?? 0)];
    case "path":
      return [NaN, NaN];
    default:
      return [el.x ?? 0, el.y ?? 0];
  }
}

function moved(el: StampElement, dx: number, dy: number): StampElement {
  switch (el.type) {
    case "line":
      return { ...el, x1: el.x1 + dx, y1: el.y1 + dy, x2: el.x2 + dx, y2: el.y2 + dy };
    case "ellipse":
      return { ...el, cx: el.cx + dx, cy: el.cy + dy };
    case "path":
      return el;
    default:
      return { ...el, x: el.x + dx, y: el.y + dy };
  }
}

/**
 * The new element moved down and right in steps of 8 units until no element has its corner at
 * the same spot, so that elements added one after another do not hide each other. Steps
 * that would take the spot past the canvas start again at the top, a step further right.
 */
export function cascaded(el: StampElement, existing: readonly StampElement[], W: number, H: number): StampElement {
  const taken = existing.map(anchorOf);
  const [x0, y0] = anchorOf(el);
  if (!Number.isFinite(x0)) return el;
  const isTaken = (x: number, y: number) => taken.some(([tx, ty]) => Math.abs(tx - x) < 0.5 && Math.abs(ty - y) < 0.5);
  const rows = Math.max(1, Math.floor((H - y0) / (2 * CASCADE_STEP)));
  for (let k = 0; k < 200; k++) {
    const column = Math.floor(k / rows);
    const row = k % rows;
    const dx = (row + column) * CASCADE_STEP;
    const dy = row * CASCADE_STEP;
    if (x0 + dx > W - CASCADE_STEP) break;
    if (!isTaken(x0 + dx, y0 + dy)) return moved(el, dx, dy);
  }
  return el;
}
