import { describe, expect, it } from "vitest";
import type { StampTemplate } from "../../src/ipc/records";
import { ghostBox, keepOnPage, nudged, placementBox, turnedSize } from "../../src/viewer/placement";

const letter = { width: 612, height: 792 };
const t = (extra: Partial<StampTemplate> = {}): StampTemplate => ({
  id: "t",
  name: "T",
  fields: [],
  color: "#112233",
  width: 200,
  height: 80,
  ...extra,
});

describe("placement on the page", () => {
  it.each([
    // name, px, py, zoom, expected x, y
    ["middle of the page", 306, 396, 1, 206, 396],
    ["zoomed 1.5", 459, 594, 1.5, 206, 396],
    ["near the top edge: moved down", 306, 10, 1, 206, 712],
    ["near the left edge: moved right", 20, 400, 1, 0, 392],
    ["near the right edge: moved left", 600, 400, 1, 412, 392],
    ["near the bottom edge: stays (lower edge at the pointer)", 306, 792, 1, 206, 0],
    ["beyond the lower-right corner", 700, 900, 1, 412, 0],
    ["top-left corner at zoom 2", 0, 0, 2, 0, 712],
  ])("%s", (_name, px, py, zoom, x, y) => {
    const box = placementBox(t(), px, py, letter, zoom);
    expect(box.x).toBeCloseTo(x, 9);
    expect(box.y).toBeCloseTo(y, 9);
    expect([box.width, box.height]).toEqual([200, 80]);
  });

  it.each([
    // rotation, turned width, turned height
    [0, 200, 80],
    [90, 80, 200],
    [180, 200, 80],
    [-90, 80, 200],
  ])("a box turned by %d° covers %d × %d", (rotation, w, h) => {
    expect(turnedSize(200, 80, rotation)).toEqual({ width: w, height: h });
  });

  it("keeps a turned stamp's outline on the page", () => {
    // Turned by 90°, a 200 × 80 box stands 80 wide and 200 high about its centre.
    const box = keepOnPage({ x: -100, y: 700, width: 200, height: 80, rotation: 90 }, letter);
    expect(box.x + 100).toBeCloseTo(40, 9); // centre x = half the turned width
    expect(box.y + 40).toBeCloseTo(792 - 100, 9); // centre y = top − half the turned height
  });

  it("centres a stamp larger than the page", () => {
    const box = keepOnPage({ x: 50, y: 50, width: 700, height: 900 }, letter);
    expect([box.x, box.y]).toEqual([-44, -54]);
  });

  it("returns the same box when it is already on the page", () => {
    const box = { x: 10, y: 10, width: 200, height: 80 };
    expect(keepOnPage(box, letter)).toBe(box);
  });

  it.each([
    [1, 0, 11, 10],
    [-10, 0, 0, 10],
    [0, 1000, 10, 712],
  ])("a nudge by (%d, %d) ends at (%d, %d)", (dx, dy, x, y) => {
    expect(nudged({ x: 10, y: 10, width: 200, height: 80 }, dx, dy, letter)).toMatchObject({ x, y });
  });
});

describe("ghost = drop", () => {
  const target = { left: 140, top: 60, page: letter };
  it.each([
    // name, pointer, zoom
    ["middle", { x: 446, y: 456 }, 1],
    ["zoomed", { x: 600, y: 500 }, 1.5],
    ["near the top edge", { x: 446, y: 70 }, 1],
    ["beyond the right edge", { x: 900, y: 400 }, 0.5],
  ])("over the page the ghost is the placed overlay (%s)", (_name, pointer, zoom) => {
    const ghost = ghostBox(t(), pointer, target, zoom);
    const box = placementBox(t(), pointer.x - target.left, pointer.y - target.top, letter, zoom);
    expect(ghost.left).toBeCloseTo(target.left + box.x * zoom, 9);
    expect(ghost.top).toBeCloseTo(target.top + (792 - box.y - box.height) * zoom, 9);
    expect(ghost.width).toBeCloseTo(200 * zoom, 9);
    expect(ghost.height).toBeCloseTo(80 * zoom, 9);
  });

  it("away from the page the ghost hangs from the pointer by the middle of its lower edge", () => {
    expect(ghostBox(t({ width: 100, height: 40 }), { x: 500, y: 300 }, null, 2)).toEqual({
      left: 400,
      top: 220,
      width: 200,
      height: 80,
    });
  });
});
