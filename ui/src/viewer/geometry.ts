// Placement geometry between page space (PDF points, origin lower left, y up) and the page
// container on screen (pixels, origin top left, y down).
import type { DocumentInfo, PageInfo, StampTemplate } from "../ipc/records";
import { normalizeTemplate } from "../preview/defaults";

export const EMPTY_PAGE_SIZE = { width: 600, height: 780 };
export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.05;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface StampGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function pageEntry(doc: DocumentInfo | null, pageIndex: number): PageInfo | undefined {
  return doc?.pages?.[pageIndex];
}

/** Size of the shown page in pixels; 600 × 780 when the page entry is missing. */
export function shownPageSize(page: PageInfo | undefined, zoom: number) {
  if (!page) return { ...EMPTY_PAGE_SIZE };
  return { width: page.width * zoom, height: page.height * zoom };
}

/** A point of the page container (pixels) in page coordinates (points). */
export function screenToPage(px: number, py: number, pageHeight: number, zoom: number) {
  return { x: px / zoom, y: pageHeight - py / zoom };
}

/** Where a placed stamp's overlay stands in the page container. */
export function overlayBox(stamp: StampGeometry, pageHeight: number, zoom: number): Box {
  return {
    left: stamp.x * zoom,
    top: (pageHeight - stamp.y - stamp.height) * zoom,
    width: stamp.width * zoom,
    height: stamp.height * zoom,
  };
}

/** Width a template is placed at: that of its normalised form, 200 when absent. */
export function placementWidth(template: StampTemplate): number {
  return normalizeTemplate(template).width || 200;
}

/**
 * The lower-left corner of a stamp placed by pointing at (px, py) of the page container:
 * the pointer marks the middle of the stamp's lower edge.
 */
export function placementAt(
  template: StampTemplate,
  px: number,
  py: number,
  pageHeight: number,
  zoom: number,
) {
  const point = screenToPage(px, py, pageHeight, zoom);
  return { x: point.x - placementWidth(template) / 2, y: point.y };
}

/** Position of a stamp being moved, from the pointer's travel in window pixels. */
export function movedPosition(
  drag: { startX: number; startY: number; origX: number; origY: number },
  pointerX: number,
  pointerY: number,
  zoom: number,
) {
  const dx = pointerX - drag.startX;
  const dy = pointerY - drag.startY;
  return { x: drag.origX + dx / zoom, y: drag.origY - dy / zoom };
}

/** True when the point lies inside the rectangle, edges included. */
export function insideRect(
  x: number,
  y: number,
  rect: { left: number; top: number; right: number; bottom: number } | null | undefined,
): boolean {
  if (!rect) return false;
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

/** Size of the ghost drawn while a template is dragged from the palette. */
export function dragPreviewSize(template: StampTemplate) {
  const fields = template.fields ?? [];
  const width = template.width || 200;
  const height = template.height || (fields.length === 0 ? 36 : 30 + 14 * fields.length + 8);
  return { width, height };
}

/** The zoom label: "Zoom: " and the rounded percentage. */
export function zoomLabel(zoom: number): string {
  return `Zoom: ${Math.round(zoom * 100)}%`;
}

/** The pages that carry at least one placed stamp. */
export function pagesWithStamps(stamps: readonly { page_index: number }[]): Set<number> {
  return new Set(stamps.map((s) => s.page_index));
}
