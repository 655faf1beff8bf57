import { describe, expect, it } from "vitest";
import type { StampTemplate } from "../../src/ipc/records";
import {
  dragPreviewSize,
  insideRect,
  movedPosition,
  overlayBox,
  placementAt,
  screenToPage,
  shownPageSize,
  zoomLabel,
} from "../../src/viewer/geometry";

const field = (key: string) => ({ key, label: key, field_type: "text", default_value: "" });
const template = (extra: Partial<StampTemplate> = {}): StampTemplate => ({
  id: "t",
  name: "T",
  fields: [],
  color: "#112233",
  ...extra,
});

describe("screen to page", () => {
  it.each([
    // px, py, page height, zoom, x, y
    [306, 396, 792, 1, 306, 396],
    [0, 0, 792, 1, 0, 792],
    [612, 1584, 792, 2, 306, 0],
    [50, 100, 792, 0.5, 100, 592],
  ])("(%d, %d) on a %d-point page at zoom %d is (%d, %d)", (px, py, h, zoom, x, y) => {
    expect(screenToPage(px, py, h, zoom)).toEqual({ x, y });
  });
});

describe("placement", () => {
  it("centres the lower edge of a 200-wide stamp on the pointer", () => {
    expect(placementAt(template({ width: 200, height: 80 }), 306, 396, 792, 1)).toEqual({ x: 206, y: 396 });
  });

  it.each([
    [template(), 100],
    [template({ width: 120 }), 60],
    [template({ width: 0 }), 100],
  ])("uses the normalised width (%j → half %d)", (t, half) => {
    expect(placementAt(t, 300, 0, 792, 1).x).toBe(300 - half);
  });
});

describe("overlay geometry", () => {
  it.each([
    [{ x: 100, y: 100, width: 200, height: 80 }, 792, 2, { left: 200, top: 1224, width: 400, height: 160 }],
    [{ x: 0, y: 0, width: 200, height: 80 }, 792, 1, { left: 0, top: 712, width: 200, height: 80 }],
    [{ x: 10, y: 700, width: 100, height: 92 }, 792, 0.5, { left: 5, top: 0, width: 50, height: 46 }],
  ])("%j on a %d-point page at zoom %d", (stamp, h, zoom, box) => {
    expect(overlayBox(stamp, h, zoom)).toEqual(box);
  });

  it("shows a page W × H and 600 × 780 without a page entry", () => {
    expect(shownPageSize({ index: 0, width: 612, height: 792 }, 2)).toEqual({ width: 1224, height: 1584 });
    expect(shownPageSize(undefined, 2)).toEqual({ width: 600, height: 780 });
  });
});

describe("moving", () => {
  it.each([
    [0.5, 50, 20, 100, -40],
    [1, -10, -10, -10, 10],
    [2, 100, 0, 50, 0],
  ])("at zoom %d a drag of (%d, %d) pixels moves by (%d, %d) points", (zoom, dx, dy, mx, my) => {
    const drag = { startX: 10, startY: 20, origX: 100, origY: 200 };
    expect(movedPosition(drag, 10 + dx, 20 + dy, zoom)).toEqual({ x: 100 + mx, y: 200 + my });
  });
});

describe("inside the page container", () => {
  const rect = { left: 10, top: 10, right: 110, bottom: 60 };
  it.each([
    [10, 10, true],
    [110, 60, true],
    [60, 30, true],
    [9.5, 30, false],
    [60, 60.5, false],
  ])("(%d, %d) → %s", (x, y, want) => {
    expect(insideRect(x, y, rect)).toBe(want);
  });
  it("is false without a container", () => {
    expect(insideRect(1, 1, null)).toBe(false);
  });
});

describe("drag preview size", () => {
  it.each([
    [template(), { width: 200, height: 36 }],
    [template({ fields: [field("a"), field("b")] }), { width: 200, height: 66 }],
    [template({ width: 150, height: 70, fields: [field("a")] }), { width: 150, height: 70 }],
  ])("%j", (t, size) => {
    expect(dragPreviewSize(t)).toEqual(size);
  });
});

describe("zoom label", () => {
  it.each([
    [0.25, "Zoom: 25%"],
    [3, "Zoom: 300%"],
    [1.15, "Zoom: 115%"],
    [0.35000000000000003, "Zoom: 35%"],
  ])("%d → %s", (zoom, label) => {
    expect(zoomLabel(zoom)).toBe(label);
  });
});
