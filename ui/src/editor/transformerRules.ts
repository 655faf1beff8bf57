// The transformer's settings per element kind and its minimum-size rule.

import type { ElementType } from "./types";

export const CORNER_ANCHORS = ["top-left", "top-right", "bottom-left", "bottom-right"];
export const ALL_ANCHORS = [
  "top-left",
  "top-center",
  "top-right",
  "middle-left",
  "middle-right",
  "bottom-left",
  "bottom-center",
  "bottom-right",
];

export interface TransformerSettings {
  rotateEnabled: boolean;
  enabledAnchors: string[];
  keepRatio: boolean;
}

export function transformerSettings(type: ElementType | undefined): TransformerSettings {
  if (type === "image") return { rotateEnabled: true, enabledAnchors: CORNER_ANCHORS, keepRatio: true };
  return { rotateEnabled: true, enabledAnchors: ALL_ANCHORS, keepRatio: false };
}

/** Smallest box, in screen pixels, a resize may leave. */
export const MIN_BOX_PIXELS = 5;

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
}

/**
 * The transformer's bound-box rule: a resize that would make the box narrower or lower than
 * 5 pixels is refused and the box keeps its last size. A box that is already that thin (a
 * horizontal line) may still be turned, moved or made larger.
 */
export function limitBox(oldBox: Box, newBox: Box): Box {
  const w = Math.abs(newBox.width);
  const h = Math.abs(newBox.height);
  const shrinksTooFar = (n: number, o: number) => n < MIN_BOX_PIXELS && n < Math.abs(o) - 1e-9;
  if (shrinksTooFar(w, oldBox.width) || shrinksTooFar(h, oldBox.height)) return oldBox;
  return newBox;
}
