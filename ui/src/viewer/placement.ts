// Where a stamp lands: the pointer marks the middle of the stamp's lower edge, and the stamp
// is kept wholly on the page (its turned outline, when it is rotated). The ghost of a palette
// drag is drawn from the same box, so what is shown is where the stamp lands.
import type { StampTemplate } from "../ipc/records";
import { normalizeTemplate } from "../preview/defaults";
import { overlayBox, screenToPage, type Box } from "./geometry";
import { rotatedBounds } from "../preview/frame";

export interface PageSize {
  width: number;
  height: number;
}

/** A stamp's box in page space: lower-left corner and size in points, turn in degrees. */
export interface StampBox {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number | null;
}

/** The size a template is placed at: that of its normalised form, 200 × 80 when absent. */
export function placementSize(template: StampTemplate) {
  const n = normalizeTemplate(template);
  return { width: n.width || 200, height: n.height || 80 };
}

/** Width and height of the outline of a w × h box turned by `rotation` degrees. */
export function turnedSize(width: number, height: number, rotation: number | null | undefined) {
  const { bw, bh } = rotatedBounds(width, height, rotation ?? 0);
  return { width: bw, height: bh };
}

function clampCentre(centre: number, half: number, extent: number): number {
  if (2 * half >= extent) return extent / 2;
  return Math.min(Math.max(centre, half), extent - half);
}

/** The box moved the least distance that puts its (turned) outline wholly on the page. */
export function keepOnPage<T extends StampBox>(box: T, page: PageSize): T {
  const turned = turnedSize(box.width, box.height, box.rotation);
  const cx = clampCentre(box.x + box.width / 2, turned.width / 2, page.width);
  const cy = clampCentre(box.y + box.height / 2, turned.height / 2, page.height);
  const x = cx - box.width / 2;
  const y = cy - box.height / 2;
  if (x === box.x && y === box.y) return box;
  return { ...box, x, y };
}

/**
 * The box a template lands in when dropped or clicked at (px, py) of the page container:
 * the pointer at the middle of its lower edge, then moved onto the page.
 */
export function placementBox(
  template: StampTemplate,
  px: number,
  py: number,
  page: PageSize,
  zoom: number,
): StampBox {
  const size = placementSize(template);
  const p = screenToPage(px, py, page.height, zoom);
  return keepOnPage(
    { x: p.x - size.width / 2, y: p.y, ...size, rotation: template.rotation || 0 },
    page,
  );
}

/** The same for a point already in page space (a click converted by the viewer). */
export function placementAtPoint(template: StampTemplate, x: number, y: number, page: PageSize): StampBox {
  const size = placementSize(template);
  return keepOnPage({ x: x - size.width / 2, y, ...size, rotation: template.rotation || 0 }, page);
}

/** Where a page box is on screen, in window pixels, given the page container's top-left corner. */
export function boxOnScreen(box: StampBox, pageHeight: number, zoom: number, origin: { left: number; top: number }): Box {
  const b = overlayBox(box, pageHeight, zoom);
  return { ...b, left: b.left + origin.left, top: b.top + origin.top };
}

/** The page a palette drag is over: its container's top-left corner in window pixels and its size. */
export interface DropTarget {
  left: number;
  top: number;
  page: PageSize;
}

/**
 * The ghost of a dragged template, in window pixels, at the stamp's real size at `zoom`.
 * Over a page it is exactly the box the drop would place; elsewhere it hangs from the pointer
 * by the same anchor (the middle of its lower edge).
 */
export function ghostBox(
  template: StampTemplate,
  pointer: { x: number; y: number },
  target: DropTarget | null,
  zoom: number,
): Box {
  if (target) {
    const box = placementBox(template, pointer.x - target.left, pointer.y - target.top, target.page, zoom);
    return boxOnScreen(box, target.page.height, zoom, target);
  }
  const size = placementSize(template);
  const width = size.width * zoom;
  const height = size.height * zoom;
  return { left: pointer.x - width / 2, top: pointer.y - height, width, height };
}

/** A stamp moved by whole points with the keyboard, kept on the page. */
export function nudged<T extends StampBox>(box: T, dx: number, dy: number, page: PageSize): T {
  return keepOnPage({ ...box, x: box.x + dx, y: box.y + dy }, page);
}
