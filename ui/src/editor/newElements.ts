// The elements the toolbar's add buttons create, sized from the canvas, and the fit of an
// imported picture.

import type { EllipseElement, ImageElement, LineElement, RectElement, TextElement } from "./types";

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
