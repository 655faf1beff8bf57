// The view box and pixel size of a stamp drawing, turned or not.

export interface PreviewFrame {
  viewBox: [number, number, number, number];
  pixelWidth: number;
  pixelHeight: number;
  /** SVG transform of the element group, or undefined when the stamp is not turned. */
  transform?: string;
}

/** Drops floating-point noise such as cos(90°) = 6e-17. */
function tidy(v: number): number {
  return Math.round(v * 1e9) / 1e9;
}

/** Bounding box of a width × height box turned by r degrees. */
export function rotatedBounds(width: number, height: number, r: number) {
  const a = Math.abs((r * Math.PI) / 180);
  const s = Math.abs(Math.sin(a));
  const c = Math.abs(Math.cos(a));
  return { bw: tidy(width * c + height * s), bh: tidy(width * s + height * c) };
}

export function previewFrame(
  width: number,
  height: number,
  scale = 1,
  rotation?: number | null,
): PreviewFrame {
  if (!rotation) {
    return { viewBox: [0, 0, width, height], pixelWidth: width * scale, pixelHeight: height * scale };
  }
  const { bw, bh } = rotatedBounds(width, height, rotation);
  return {
    viewBox: [tidy((width - bw) / 2), tidy((height - bh) / 2), bw, bh],
    pixelWidth: tidy(bw * scale),
    pixelHeight: tidy(bh * scale),
    transform: `rotate(${rotation} ${width / 2} ${height / 2})`,
  };
}

/** The pivot an element turns about: x, else cx, else 0; y, else cy, else 0. */
export function elementPivot(element: object): [number, number] {
  const e = element as { x?: number; y?: number; cx?: number; cy?: number };
  const px = typeof e.x === "number" ? e.x : typeof e.cx === "number" ? e.cx : 0;
  const py = typeof e.y === "number" ? e.y : typeof e.cy === "number" ? e.cy : 0;
  return [px, py];
}
