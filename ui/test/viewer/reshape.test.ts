import { describe, expect, it } from "vitest";
import type { StampElement } from "../../src/ipc/records";
import { turnedSize, type StampBox } from "../../src/viewer/placement";
import {
  MIN_STAMP_SIDE,
  normalAngle,
  onPage,
  reshaped,
  resizedBox,
  rotatedBox,
  scaleElements,
  scaledBy,
  turnedBy,
  type Corner,
} from "../../src/viewer/reshape";

const letter = { width: 612, height: 792 };
const box = (extra: Partial<StampBox> = {}): StampBox => ({ x: 100, y: 100, width: 200, height: 80, rotation: 0, ...extra });

function expectBox(actual: StampBox, [x, y, w, h]: number[]) {
  expect(actual.x).toBeCloseTo(x, 6);
  expect(actual.y).toBeCloseTo(y, 6);
  expect(actual.width).toBeCloseTo(w, 6);
  expect(actual.height).toBeCloseTo(h, 6);
}

/** A corner of the turned box in page space. */
function cornerAt(b: StampBox, corner: Corner) {
  const r = ((b.rotation ?? 0) * Math.PI) / 180;
  const u = ((corner.endsWith("e") ? 1 : -1) * b.width) / 2;
  const v = ((corner.startsWith("n") ? 1 : -1) * b.height) / 2;
  return {
    x: b.x + b.width / 2 + u * Math.cos(r) + v * Math.sin(r),
    y: b.y + b.height / 2 - u * Math.sin(r) + v * Math.cos(r),
  };
}
const opposite: Record<Corner, Corner> = { nw: "se", ne: "sw", se: "nw", sw: "ne" };

describe("resizing by a corner", () => {
  it.each([
    // name, corner, pointer, keep aspect, expected x, y, width, height
    ["lower right twice as big", "se", [500, 20], true, [100, 20, 400, 160]],
    ["lower right, free", "se", [400, 60], false, [100, 60, 300, 120]],
    ["upper left one and a half", "nw", [0, 220], true, [0, 100, 300, 120]],
    ["upper right, pointer off the diagonal: scaled along it", "ne", [500, 144], true, [100, 100, 360, 144]],
    ["shrunk onto the fixed corner: the smallest size, aspect kept", "se", [100, 180], true, [100, 172, 20, 8]],
    ["dragged past the fixed corner, free: both sides at the least", "se", [50, 250], false, [100, 172, MIN_STAMP_SIDE, MIN_STAMP_SIDE]],
    ["growth stops at the bottom edge", "se", [1000, -300], true, [100, 0, 450, 180]],
    ["free: stops at the right edge, the height still follows", "se", [700, 60], false, [100, 60, 512, 120]],
  ] as const)("%s", (_name, corner, [px, py], keep, expected) => {
    const b = resizedBox(box(), corner, { x: px, y: py }, keep, letter);
    expectBox(b, [...expected]);
    expect(onPage(b, letter)).toBe(true);
  });

  it("a turned stamp keeps its opposite corner where it was", () => {
    // Turned 90°: the lower-right handle shows at the lower left; 1.1 times along the diagonal.
    const b = resizedBox(box({ rotation: 90 }), "se", { x: 152, y: 20 }, true, letter);
    expectBox(b, [86, 86, 220, 88]);
    expect(b.rotation).toBe(90);
  });

  it.each([
    [30, "se", true],
    [30, "nw", false],
    [-45, "ne", true],
    [135, "sw", false],
    [200, "se", false],
  ] as const)("turned %d°, corner %s (aspect %s): the opposite corner stays", (rotation, corner, keep) => {
    const start = box({ x: 200, y: 300, rotation });
    const fixed = cornerAt(start, opposite[corner]);
    const moved = cornerAt(start, corner);
    const pointer = { x: moved.x + (moved.x - fixed.x) * 0.2, y: moved.y + (moved.y - fixed.y) * 0.2 };
    const b = resizedBox(start, corner, pointer, keep, letter);
    const after = cornerAt(b, opposite[corner]);
    expect(after.x).toBeCloseTo(fixed.x, 6);
    expect(after.y).toBeCloseTo(fixed.y, 6);
    expect(b.width).toBeCloseTo(240, 6);
    expect(b.height).toBeCloseTo(96, 6);
  });

  it("a stamp standing partly off the page is brought onto it", () => {
    const b = resizedBox(box({ x: -50 }), "se", { x: 250, y: 100 }, false, letter);
    expect(onPage(b, letter)).toBe(true);
  });
});

describe("turning by the handle", () => {
  it.each([
    // name, pointer, snap, expected rotation
    ["straight above", [200, 300], false, 0],
    ["to the right: a quarter turn clockwise", [400, 140], false, 90],
    ["below", [200, 0], false, 180],
    ["to the left", [0, 140], false, -90],
    ["up and right", [300, 240], false, 45],
    ["whole degrees", [300, 250], false, 42],
    ["Shift: steps of 15°", [300, 250], true, 45],
    ["Shift, near the top", [210, 400], true, 0],
  ] as const)("%s", (_name, [px, py], snap, rotation) => {
    const b = rotatedBox(box(), { x: px, y: py }, snap, letter);
    expect(b.rotation).toBe(rotation);
    expect([b.x + b.width / 2, b.y + b.height / 2]).toEqual([200, 140]);
  });

  it("a stamp turned at the page's foot moves up to stay on the page", () => {
    const b = rotatedBox(box({ y: 0 }), { x: 400, y: 40 }, false, letter);
    expect(b.rotation).toBe(90);
    expectBox(b, [100, 60, 200, 80]);
    const t = turnedSize(b.width, b.height, b.rotation);
    expect(b.y + b.height / 2 - t.height / 2).toBeCloseTo(0, 9);
  });

  it.each([
    [190, -170],
    [-180, 180],
    [360, 0],
    [540, 180],
    [-190, 170],
    [45, 45],
  ])("the angle %d° is kept as %d°", (a, b) => {
    expect(normalAngle(a)).toBe(b);
  });
});

describe("resizing and turning with the keyboard", () => {
  it.each([
    // name, box, step, large, expected x, y, width, height
    ["larger by 1 % about the centre", box(), 1, false, [99, 99.6, 202, 80.8]],
    ["smaller by the inverse step", box(), -1, false, [200 - 100 / 1.01, 140 - 40 / 1.01, 200 / 1.01, 80 / 1.01]],
    ["Shift: larger by 10 %", box(), 1, true, [90, 96, 220, 88]],
    ["at the least side: no smaller", box({ width: 20, height: MIN_STAMP_SIDE }), -1, true, [100, 100, 20, MIN_STAMP_SIDE]],
    ["just above the least side: down to it, aspect kept", box({ width: 30, height: 8.4 }), -1, true, [115 - (30 * 8) / 8.4 / 2, 100.2, (30 * 8) / 8.4, MIN_STAMP_SIDE]],
    ["in a corner: grows and is moved back onto the page", box({ x: 0, y: 0 }), 1, true, [0, 0, 220, 88]],
    ["filling the page's width: grows no further", box({ x: 0, width: 612, height: 100 }), 1, true, [0, 100, 612, 100]],
    ["near the page's width: grows up to it", box({ x: 0, width: 600, height: 100 }), 1, true, [0, 99, 612, 102]],
  ] as const)("%s", (_name, b, step, large, expected) => {
    const r = scaledBy(b, step, large, letter);
    expectBox(r, [...expected]);
    expect(onPage(r, letter)).toBe(true);
  });

  it("larger then smaller by one step each comes back to the same box", () => {
    expectBox(scaledBy(scaledBy(box(), 1, false, letter), -1, false, letter), [100, 100, 200, 80]);
  });

  it("a turned stamp grows only as far as its turned outline fits the page", () => {
    const turned = box({ x: 0, y: 0, width: 700, height: 10, rotation: 45 });
    const t = turnedSize(700, 10, 45);
    const r = scaledBy(turned, 1, true, letter);
    expect(r.width).toBeCloseTo(700 * Math.min(1.1, 612 / t.width), 6);
    expect(onPage(r, letter)).toBe(true);
  });

  it.each([
    // from, step, large, to
    [0, 1, false, 1],
    [0, -1, false, -1],
    [0, 1, true, 15],
    [0, -1, true, -15],
    [7, 1, true, 15],
    [7, -1, true, 0],
    [30, 1, true, 45],
    [-30, -1, true, -45],
    [180, 1, false, -179],
    [-180, -1, false, 179],
    [175, 1, true, 180],
    [180, 1, true, -165],
  ] as const)("turned from %d° by step %d (large %s): %d°", (from, step, large, to) => {
    const r = turnedBy(box({ rotation: from }), step, large, letter);
    expect(r.rotation).toBe(to);
    expect([r.width, r.height]).toEqual([200, 80]);
  });

  it("a stamp turned at the page's foot by the keyboard moves up to stay on it", () => {
    const r = turnedBy(box({ y: 0, rotation: 75 }), 1, true, letter);
    expect(r.rotation).toBe(90);
    expectBox(r, [100, 60, 200, 80]);
  });
});

describe("the drawing scales with the box", () => {
  const drawing: StampElement[] = [
    { type: "rect", x: 2, y: 4, w: 100, h: 40, stroke: "#000000", strokeWidth: 2, cornerRadius: 6 },
    { type: "ellipse", cx: 50, cy: 20, rx: 10, ry: 5, fill: "#ff0000" },
    { type: "line", x1: 0, y1: 10, x2: 100, y2: 30, strokeWidth: 3 },
    { type: "text", x: 50, y: 20, content: "OK", fontSize: 10, align: "center" },
    { type: "image", x: 1, y: 2, w: 30, h: 20, src: "data:," },
    { type: "path", d: "M0 0 L10 20 Z", stroke: "#000000" },
  ];

  it.each([
    // sx, sy, rect [x, y, w, h, stroke, radius], ellipse [cx, cy, rx, ry], line [x1, y1, x2, y2, width], text [x, y, size], image [x, y, w, h], path d
    [2, 2, [4, 8, 200, 80, 4, 12], [100, 40, 20, 10], [0, 20, 200, 60, 6], [100, 40, 20], [2, 4, 60, 40], "M0 0 L20 40 Z"],
    [2, 1, [4, 4, 200, 40, 2, 6], [100, 20, 20, 5], [0, 10, 200, 30, 3], [100, 20, 10], [2, 2, 60, 20], "M0 0 L20 20 Z"],
    [0.5, 0.5, [1, 2, 50, 20, 1, 3], [25, 10, 5, 2.5], [0, 5, 50, 15, 1.5], [25, 10, 5], [0.5, 1, 15, 10], "M0 0 L5 10 Z"],
  ])("by %d × %d", (sx, sy, rect, ellipse, line, text, image, d) => {
    const [r, e, l, t, i, p] = scaleElements(drawing, sx, sy) as any[];
    expect([r.x, r.y, r.w, r.h, r.strokeWidth, r.cornerRadius]).toEqual(rect);
    expect([e.cx, e.cy, e.rx, e.ry]).toEqual(ellipse);
    expect([l.x1, l.y1, l.x2, l.y2, l.strokeWidth]).toEqual(line);
    expect([t.x, t.y, t.fontSize, t.content, t.align]).toEqual([...text, "OK", "center"]);
    expect([i.x, i.y, i.w, i.h, i.src]).toEqual([...image, "data:,"]);
    expect(p.d).toBe(d);
    expect(p.strokeWidth).toBe(Math.min(sx, sy));
  });

  it("a reshaped stamp takes the box and scales its drawing from its own size", () => {
    const stamp = { ...box(), id: "s", elements: [drawing[0]] };
    const next = reshaped(stamp, { x: 10, y: 20, width: 400, height: 160, rotation: 30 });
    expect([next.x, next.y, next.width, next.height, next.rotation, next.id]).toEqual([10, 20, 400, 160, 30, "s"]);
    expect(next.elements?.[0]).toMatchObject({ w: 200, h: 80 });
    expect(stamp.elements[0]).toMatchObject({ w: 100 }); // the original is left as it was
  });
});
