// Resizing and turning a placed stamp by its handles, in page space (points, y up). A stamp's
// box is turned clockwise (as seen) about its centre; its drawing is scaled with the box, so the
// saved stamp is what the screen shows. Every result keeps the turned outline on the page.
import type { StampElement } from "../ipc/records";
import { transformPathData } from "../editor/pathData";
import { keepOnPage, turnedSize, type PageSize, type StampBox } from "./placement";

/** The smallest side a stamp is resized to, in points. */
export const MIN_STAMP_SIDE = 8;
/** Turning with Shift held moves in steps of this many degrees. */
export const ROTATION_SNAP = 15;

export type Corner = "nw" | "ne" | "se" | "sw";
export const CORNERS: readonly Corner[] = ["nw", "ne", "se", "sw"];

interface Vec {
  x: number;
  y: number;
}

/** Unit directions of a corner in the stamp's own frame (u right, v up). */
function cornerSigns(corner: Corner): Vec {
  return { x: corner.endsWith("e") ? 1 : -1, y: corner.startsWith("n") ? 1 : -1 };
}

/** A vector of the stamp's frame in page space, for a clockwise turn of `deg`. */
function turn(v: Vec, deg: number): Vec {
  const r = (deg * Math.PI) / 180;
  const c = Math.cos(r);
  const s = Math.sin(r);
  return { x: v.x * c + v.y * s, y: -v.x * s + v.y * c };
}

/** The inverse of `turn`: a page-space vector in the stamp's frame. */
function unturn(v: Vec, deg: number): Vec {
  return turn(v, -deg);
}

function centre(b: StampBox): Vec {
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

const EPS = 1e-6;

/** True when the turned outline of the box lies on the page (give or take `eps` points). */
export function onPage(b: StampBox, page: PageSize, eps = EPS): boolean {
  const t = turnedSize(b.width, b.height, b.rotation);
  const c = centre(b);
  return (
    c.x - t.width / 2 >= -eps &&
    c.x + t.width / 2 <= page.width + eps &&
    c.y - t.height / 2 >= -eps &&
    c.y + t.height / 2 <= page.height + eps
  );
}

/** The largest t in [0, 1] for which `at(t)` is on the page, given that at(0) is. */
function largestOnPage(at: (t: number) => StampBox, page: PageSize): number {
  if (onPage(at(1), page, 0)) return 1;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 48; i++) {
    const mid = (lo + hi) / 2;
    if (onPage(at(mid), page, 0)) lo = mid;
    else hi = mid;
  }
  return lo;
}

/**
 * The box after dragging `corner` to `pointer` (page space): the opposite corner stays where it
 * is. With `keepAspect` the size is scaled along the box's diagonal; without it each side
 * follows the pointer. Sides never go below MIN_STAMP_SIDE, and growth stops at the page's edge.
 */
export function resizedBox<T extends StampBox>(
  box: T,
  corner: Corner,
  pointer: Vec,
  keepAspect: boolean,
  page: PageSize,
): T {
  const rotation = box.rotation ?? 0;
  const sign = cornerSigns(corner);
  const c = centre(box);
  const half = turn({ x: (sign.x * box.width) / 2, y: (sign.y * box.height) / 2 }, rotation);
  const fixed = { x: c.x - half.x, y: c.y - half.y };
  const d = unturn({ x: pointer.x - fixed.x, y: pointer.y - fixed.y }, rotation);

  let width: number;
  let height: number;
  if (keepAspect) {
    const D = { x: sign.x * box.width, y: sign.y * box.height };
    const along = (d.x * D.x + d.y * D.y) / (D.x * D.x + D.y * D.y);
    const least = MIN_STAMP_SIDE / Math.min(box.width, box.height);
    const s = Math.max(least, along);
    width = box.width * s;
    height = box.height * s;
  } else {
    width = Math.max(MIN_STAMP_SIDE, d.x * sign.x);
    height = Math.max(MIN_STAMP_SIDE, d.y * sign.y);
  }

  const sized = (w: number, h: number): T => {
    const off = turn({ x: (sign.x * w) / 2, y: (sign.y * h) / 2 }, rotation);
    const cx = fixed.x + off.x;
    const cy = fixed.y + off.y;
    return { ...box, x: cx - w / 2, y: cy - h / 2, width: w, height: h };
  };
  if (!onPage(box, page)) return keepOnPage(sized(width, height), page);
  const mix = (a: number, b: number, t: number) => a + (b - a) * t;
  if (keepAspect) {
    const t = largestOnPage((t) => sized(mix(box.width, width, t), mix(box.height, height, t)), page);
    return sized(mix(box.width, width, t), mix(box.height, height, t));
  }
  // Each side stops at the edge on its own, so a corner dragged past one edge still follows the
  // pointer along the other.
  const tw = largestOnPage((t) => sized(mix(box.width, width, t), box.height), page);
  const w = mix(box.width, width, tw);
  const th = largestOnPage((t) => sized(w, mix(box.height, height, t)), page);
  return sized(w, mix(box.height, height, th));
}

/** An angle in degrees brought into (-180, 180]. */
export function normalAngle(deg: number): number {
  let a = deg % 360;
  if (a <= -180) a += 360;
  if (a > 180) a -= 360;
  return a === 0 ? 0 : a; // no -0
}

/**
 * The box turned so that its top points at `pointer` (page space): whole degrees, or steps of
 * ROTATION_SNAP with `snap`. Its centre stays, unless the turned outline would leave the page:
 * then it moves in as a moved stamp does.
 */
export function rotatedBox<T extends StampBox>(box: T, pointer: Vec, snap: boolean, page: PageSize): T {
  const c = centre(box);
  const dx = pointer.x - c.x;
  const dy = pointer.y - c.y;
  if (dx === 0 && dy === 0) return box;
  const raw = (Math.atan2(dx, dy) * 180) / Math.PI;
  const step = snap ? ROTATION_SNAP : 1;
  const rotation = normalAngle(Math.round(raw / step) * step);
  return keepOnPage({ ...box, rotation }, page);
}

/** A press of the size keys scales by this factor (Shift: SIZE_STEP_LARGE), or by its inverse. */
export const SIZE_STEP = 1.01;
export const SIZE_STEP_LARGE = 1.1;

/**
 * The box made larger (`step` 1) or smaller (−1) by the keyboard, aspect ratio kept, about its
 * centre: sides never below MIN_STAMP_SIDE, never larger than the page takes, and the result
 * moved onto the page as a moved stamp is.
 */
export function scaledBy<T extends StampBox>(box: T, step: 1 | -1, large: boolean, page: PageSize): T {
  const base = large ? SIZE_STEP_LARGE : SIZE_STEP;
  let factor = step > 0 ? base : 1 / base;
  if (step < 0) factor = Math.max(factor, Math.min(1, MIN_STAMP_SIDE / Math.min(box.width, box.height)));
  else {
    // The turned outline grows with the same factor: stop where it fills the page.
    const t = turnedSize(box.width, box.height, box.rotation);
    factor = Math.min(factor, Math.max(1, Math.min(page.width / t.width, page.height / t.height)));
  }
  if (factor === 1) return keepOnPage(box, page);
  const width = box.width * factor;
  const height = box.height * factor;
  const c = centre(box);
  return keepOnPage({ ...box, x: c.x - width / 2, y: c.y - height / 2, width, height }, page);
}

/**
 * The box turned by the keyboard: a degree clockwise (`step` 1, as seen) or counter-clockwise
 * (−1); `large` turns on to the next multiple of ROTATION_SNAP. Moved onto the page if the
 * turned outline would leave it.
 */
export function turnedBy<T extends StampBox>(box: T, step: 1 | -1, large: boolean, page: PageSize): T {
  const now = box.rotation ?? 0;
  let next = now + step;
  if (large) {
    const k = now / ROTATION_SNAP;
    // Already on a multiple (give or take a rounding): the next one; else the nearest ahead.
    const whole = Math.abs(k - Math.round(k)) < 1e-9 ? Math.round(k) : step > 0 ? Math.floor(k) : Math.ceil(k);
    next = (whole + step) * ROTATION_SNAP;
  }
  return keepOnPage({ ...box, rotation: normalAngle(next) }, page);
}

/** The elements of a drawing made for a w × h box, redrawn for the box scaled by (sx, sy). */
export function scaleElements(elements: readonly StampElement[], sx: number, sy: number): StampElement[] {
  if (sx === 1 && sy === 1) return elements.slice();
  // Widths that have no direction (strokes, corner radii, text size) follow the smaller scale,
  // so nothing outgrows the box when only one side was stretched.
  const k = Math.min(sx, sy);
  const opt = (v: number | null | undefined, f: number) => (typeof v === "number" ? v * f : v);
  return elements.map((e): StampElement => {
    switch (e.type) {
      case "rect":
        return { ...e, x: e.x * sx, y: e.y * sy, w: e.w * sx, h: e.h * sy, strokeWidth: (e.strokeWidth ?? 1) * k, cornerRadius: opt(e.cornerRadius, k) };
      case "image":
        return { ...e, x: e.x * sx, y: e.y * sy, w: e.w * sx, h: e.h * sy };
      case "ellipse":
        return { ...e, cx: e.cx * sx, cy: e.cy * sy, rx: e.rx * sx, ry: e.ry * sy, strokeWidth: (e.strokeWidth ?? 1) * k };
      case "line":
        return { ...e, x1: e.x1 * sx, y1: e.y1 * sy, x2: e.x2 * sx, y2: e.y2 * sy, strokeWidth: (e.strokeWidth ?? 1) * k };
      case "text":
        return { ...e, x: e.x * sx, y: e.y * sy, fontSize: (e.fontSize ?? 12) * k };
      case "path":
        return { ...e, d: transformPathData(e.d, { sx, sy, tx: 0, ty: 0 }), strokeWidth: (e.strokeWidth ?? 1) * k };
    }
  });
}

/** A stamp given a new box: its drawing scaled from the size it had to the new one. */
export function reshaped<T extends StampBox & { elements?: StampElement[] | null }>(stamp: T, box: StampBox): T {
  const sx = box.width / stamp.width;
  const sy = box.height / stamp.height;
  const elements = stamp.elements ? scaleElements(stamp.elements, sx, sy) : stamp.elements;
  return { ...stamp, x: box.x, y: box.y, width: box.width, height: box.height, rotation: box.rotation ?? 0, elements };
}
