// Zoom arithmetic of the viewer: steps, fitting the page into the canvas, and keeping a point
// of the page under the pointer while the zoom changes.
import type { PageInfo } from "../ipc/records";
import { MAX_ZOOM, MIN_ZOOM } from "./geometry";

/** The zooms Ctrl+plus / Ctrl+minus and the buttons step through. */
export const ZOOM_STEPS = [0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];

/** The canvas's padding around the page, in pixels (viewer.css). */
export const CANVAS_PADDING = 20;

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return 1;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

/** The next step above (direction 1) or below (−1) `zoom`. */
export function stepZoom(zoom: number, direction: 1 | -1): number {
  const eps = 1e-6;
  if (direction > 0) return ZOOM_STEPS.find((z) => z > zoom + eps) ?? MAX_ZOOM;
  return [...ZOOM_STEPS].reverse().find((z) => z < zoom - eps) ?? MIN_ZOOM;
}

/** The zoom after a Ctrl+wheel turn of `deltaY` pixels (negative: towards the user, larger). */
export function wheelZoom(zoom: number, deltaY: number): number {
  return clampZoom(zoom * Math.exp(-deltaY * 0.002));
}

/** The zoom at which the page's width fills the canvas (padding left and right). */
export function fitWidthZoom(page: PageInfo | undefined, canvasWidth: number): number {
  if (!page || page.width <= 0) return 1;
  return clampZoom((canvasWidth - 2 * CANVAS_PADDING) / page.width);
}

/** The zoom at which the whole page fits the canvas. */
export function fitPageZoom(page: PageInfo | undefined, canvasWidth: number, canvasHeight: number): number {
  if (!page || page.width <= 0 || page.height <= 0) return 1;
  return clampZoom(
    Math.min((canvasWidth - 2 * CANVAS_PADDING) / page.width, (canvasHeight - 2 * CANVAS_PADDING) / page.height),
  );
}

/** A point of the page, in points from its top-left corner, held at a point of the screen. */
export interface ZoomAnchor {
  pageX: number;
  pageY: number;
  clientX: number;
  clientY: number;
}

/** The anchor for the screen point (clientX, clientY) over a page whose box is `pageRect`. */
export function anchorAt(
  clientX: number,
  clientY: number,
  pageRect: { left: number; top: number },
  zoom: number,
): ZoomAnchor {
  return { pageX: (clientX - pageRect.left) / zoom, pageY: (clientY - pageRect.top) / zoom, clientX, clientY };
}

/**
 * How far to scroll the canvas, once the page is laid out at `zoom` with its box at `pageRect`,
 * so that the anchor's page point is back under its screen point.
 */
export function scrollToKeep(anchor: ZoomAnchor, pageRect: { left: number; top: number }, zoom: number) {
  return {
    dx: pageRect.left + anchor.pageX * zoom - anchor.clientX,
    dy: pageRect.top + anchor.pageY * zoom - anchor.clientY,
  };
}

/** The page a typed page number (counted from 1) goes to, or null when it names none. */
export function pageFromInput(text: string, pageCount: number): number | null {
  const n = Number(text.trim());
  if (!Number.isInteger(n) || pageCount <= 0) return null;
  return Math.min(pageCount, Math.max(1, n)) - 1;
}

/** The page a navigation key goes to from `current`, or null for other keys. */
export function pageForKey(key: string, current: number, pageCount: number): number | null {
  if (pageCount <= 0) return null;
  const last = pageCount - 1;
  switch (key) {
    case "Home":
      return 0;
    case "End":
      return last;
    case "PageUp":
      return Math.max(0, current - 1);
    case "PageDown":
      return Math.min(last, current + 1);
    default:
      return null;
  }
}
