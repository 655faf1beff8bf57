// How the editor canvas lays out the stage and draws each element: plain descriptions of the
// scene-library shapes, computed from the elements without touching the canvas.

import { isHexColor } from "../preview/colors";
import { rotatedBounds } from "../preview/frame";
import { canvasFont } from "./fonts";
import { estimateTextWidth, type TextMeasure } from "./textMeasure";
import type { StampElement } from "./types";

export interface StageGeometry {
  /** stage size in screen pixels */
  width: number;
  height: number;
  /** the white paper behind the elements, in template units */
  paper: { x: number; y: number; width: number; height: number };
  /** whether the paper carries the thin outline marking the canvas's edge */
  outline: boolean;
  /** the group holding the elements: turned by `rotation` about the stage centre */
  group: { x: number; y: number; offsetX: number; offsetY: number; rotation: number };
}

/**
 * Stage and element group for a W × H canvas at `zoom`, shown turned by `rotation` degrees
 * (preview).
 *
 * The turned preview shows the stamp as it will stand on a page: the elements turned inside
 * the same bounding box the placed stamp and the PDF use, on plain white paper covering the
 * whole stage. The canvas's outline is an editing guide, not part of the stamp, so it is not
 * drawn there (turned or not, it would read as a thin square frame the PDF does not have).
 */
export function stageGeometry(W: number, H: number, zoom: number, rotation: number): StageGeometry {
  if (!rotation) {
    return {
      width: W * zoom,
      height: H * zoom,
      paper: { x: 0, y: 0, width: W, height: H },
      outline: true,
      group: { x: 0, y: 0, offsetX: 0, offsetY: 0, rotation: 0 },
    };
  }
  const { bw: S, bh: T } = rotatedBounds(W, H, rotation);
  return {
    width: S * zoom,
    height: T * zoom,
    paper: { x: 0, y: 0, width: S, height: T },
    outline: false,
    group: { x: S / 2, y: T / 2, offsetX: W / 2, offsetY: H / 2, rotation },
  };
}

export const CHECKERBOARD = "repeating-conic-gradient(#ddd 0% 25%, #eee 0% 50%) 0 0 / 16px 16px";

/** A fill or stroke paints only with a "#rrggbb" colour; anything else paints nothing (as in the PDF). */
export function paint(colour: string | null | undefined): string | undefined {
  return isHexColor(colour) ? colour : undefined;
}

/** A text colour: the colour when it is "#rrggbb", black otherwise. */
function textColour(colour: string | null | undefined): string {
  return isHexColor(colour) ? colour : "#000";
}

/** A line's stroke: black without one; a colour that is not "#rrggbb" paints nothing. */
function lineColour(colour: string | null | undefined): string | undefined {
  if (colour === undefined || colour === null || colour === "") return "#000";
  return paint(colour);
}

/**
 * A shape's fill, and whether its inside takes the pointer: an unfilled frame is grabbed on its
 * stroke (the scene library would otherwise hit its whole inside, drawn or not).
 */
function fillOf(colour: string | null | undefined): { fill?: string; fillEnabled: boolean } {
  const fill = paint(colour);
  return { fill, fillEnabled: fill !== undefined };
}

const n = (v: number | null | undefined, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? v : fallback);

interface Common {
  opacity: number;
  rotation: number;
}

export type ShapeSpec =
  | { kind: "rect"; props: Common & { x: number; y: number; width: number; height: number; cornerRadius: number; fill?: string; fillEnabled: boolean; stroke?: string; strokeWidth: number } }
  | { kind: "text"; props: Common & { x: number; y: number; text: string; fontSize: number; fontFamily: string; fontStyle: string; fill: string; align: string; offsetX: number } }
  | { kind: "line"; props: Common & { x: 0; y: 0; points: number[]; stroke?: string; strokeWidth: number; hitStrokeWidth: number } }
  | { kind: "ellipse"; props: Common & { x: number; y: number; radiusX: number; radiusY: number; fill?: string; fillEnabled: boolean; stroke?: string; strokeWidth: number } }
  | { kind: "image"; props: Common & { x: number; y: number; width: number; height: number; src: string } }
  | { kind: "path"; props: Common & { x: 0; y: 0; data: string; fill?: string; fillEnabled: boolean; stroke?: string; strokeWidth: number } };

/**
 * The shape that draws element `el` on a canvas `W` wide.
 *
 * Every shape turns about the same point as the stamp preview and the PDF turn the element:
 * rectangles, images and texts about (x, y), ellipses about their centre, lines and paths about
 * the template origin (their shapes stand at (0, 0)). A text's box fits the text; a centred one
 * is held by its middle, so that it is centred on its x, a right-aligned one by its end, as the
 * preview and the PDF place them; a long text is never cut off.
 *
 * Strokes, and the band on which an unfilled shape can be grabbed, are in template units: they
 * grow with the zoom as the rest of the drawing does.
 */
export function shapeFor(el: StampElement, _W: number, measure: TextMeasure = estimateTextWidth): ShapeSpec {
  const common: Common = { opacity: n(el.opacity, 1), rotation: n(el.rotation, 0) };
  switch (el.type) {
    case "rect":
      return {
        kind: "rect",
        props: {
          ...common,
          x: n(el.x, 0),
          y: n(el.y, 0),
          width: n(el.w, 50),
          height: n(el.h, 50),
          cornerRadius: n(el.cornerRadius, 0),
          ...fillOf(el.fill),
          stroke: paint(el.stroke),
          strokeWidth: n(el.strokeWidth, 1),
        },
      };
    case "text": {
      const font = canvasFont(el.fontFamily);
      const align = el.align === "center" || el.align === "right" ? el.align : "left";
      const text = el.content ?? "";
      const fontSize = n(el.fontSize, 12);
      const width = align === "left" ? 0 : measure(text, fontSize, font.family, font.style);
      return {
        kind: "text",
        props: {
          ...common,
          x: n(el.x, 0),
          y: n(el.y, 0),
          text,
          fontSize,
          fontFamily: font.family,
          fontStyle: font.style,
          fill: textColour(el.color),
          align,
          offsetX: align === "center" ? width / 2 : width,
        },
      };
    }
    case "line":
      return {
        kind: "line",
        props: {
          ...common,
          x: 0,
          y: 0,
          points: [n(el.x1, 0), n(el.y1, 0), n(el.x2, 0), n(el.y2, 0)],
          stroke: lineColour(el.stroke),
          strokeWidth: n(el.strokeWidth, 1),
          hitStrokeWidth: 10,
        },
      };
    case "ellipse":
      return {
        kind: "ellipse",
        props: {
          ...common,
          x: n(el.cx, 0),
          y: n(el.cy, 0),
          radiusX: n(el.rx, 20),
          radiusY: n(el.ry, 20),
          ...fillOf(el.fill),
          stroke: paint(el.stroke),
          strokeWidth: n(el.strokeWidth, 1),
        },
      };
    case "image":
      return {
        kind: "image",
        props: { ...common, x: n(el.x, 0), y: n(el.y, 0), width: n(el.w, 50), height: n(el.h, 50), src: el.src ?? "" },
      };
    case "path":
      return {
        kind: "path",
        props: { ...common, x: 0, y: 0, data: el.d ?? "", ...fillOf(el.fill), stroke: paint(el.stroke), strokeWidth: n(el.strokeWidth, 1) },
      };
  }
}
