import { describe, expect, it } from "vitest";
import {
  anchorAt,
  clampZoom,
  fitPageZoom,
  fitWidthZoom,
  pageForKey,
  pageFromInput,
  scrollToKeep,
  stepZoom,
  wheelZoom,
} from "../../src/viewer/zoom";

const letter = { index: 0, width: 612, height: 792 };

describe("zoom steps", () => {
  it.each([
    [1, 1, 1.1],
    [1, -1, 0.9],
    [1.03, 1, 1.1],
    [1.03, -1, 1],
    [0.25, -1, 0.25],
    [3, 1, 3],
    [2.9, 1, 3],
  ] as const)("from %d in direction %d goes to %d", (zoom, direction, expected) => {
    expect(stepZoom(zoom, direction)).toBe(expected);
  });

  it("keeps every zoom within the slider's range", () => {
    expect([clampZoom(0.01), clampZoom(10), clampZoom(Number.NaN), clampZoom(1.5)]).toEqual([0.25, 3, 1, 1.5]);
    expect(wheelZoom(1, -100)).toBeGreaterThan(1);
    expect(wheelZoom(1, 100)).toBeLessThan(1);
    expect(wheelZoom(3, -1000)).toBe(3);
  });

  it.each([
    ["fit width", fitWidthZoom(letter, 652), 1],
    ["fit width, narrow", fitWidthZoom(letter, 346), 0.5],
    ["fit page, tall canvas", fitPageZoom(letter, 652, 2000), 1],
    ["fit page, short canvas", fitPageZoom(letter, 2000, 436), 0.5],
    ["no page", fitWidthZoom(undefined, 652), 1],
  ])("%s", (_what, zoom, expected) => {
    expect(zoom).toBeCloseTo(expected, 6);
  });
});

describe("zoom about a point", () => {
  it("scrolls so that the point under the pointer stays there", () => {
    // Page box at (100, 50); pointer at (400, 350): 300 × 300 pixels into the page at zoom 1.
    const anchor = anchorAt(400, 350, { left: 100, top: 50 }, 1);
    expect([anchor.pageX, anchor.pageY]).toEqual([300, 300]);
    // At zoom 2 the page box is laid out at (60, 50): the point is now at (660, 650).
    expect(scrollToKeep(anchor, { left: 60, top: 50 }, 2)).toEqual({ dx: 260, dy: 300 });
    // Nothing to scroll when nothing changed.
    expect(scrollToKeep(anchor, { left: 100, top: 50 }, 1)).toEqual({ dx: 0, dy: 0 });
  });
});

describe("page navigation", () => {
  it.each([
    ["5", 10, 4],
    [" 10 ", 10, 9],
    ["11", 10, 9],
    ["0", 10, 0],
    ["-3", 10, 0],
    ["2.5", 10, null],
    ["abc", 10, null],
    ["1", 0, null],
  ])("typed %j with %i pages goes to %j", (text, count, expected) => {
    expect(pageFromInput(text, count)).toBe(expected);
  });

  it.each([
    ["Home", 5, 0],
    ["End", 5, 9],
    ["PageUp", 5, 4],
    ["PageUp", 0, 0],
    ["PageDown", 5, 6],
    ["PageDown", 9, 9],
    ["ArrowDown", 5, null],
  ])("%s on page %i of 10 goes to %j", (key, current, expected) => {
    expect(pageForKey(key, current, 10)).toBe(expected);
  });
});
