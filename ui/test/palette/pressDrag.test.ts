import { describe, expect, it } from "vitest";
import { DRAG_THRESHOLD, exceedsThreshold, pressStep } from "../../src/palette/pressDrag";

describe("drag threshold", () => {
  it("is 5 pixels", () => expect(DRAG_THRESHOLD).toBe(5));

  it.each([
    [5, 0, false],
    [0, -5, false],
    [5, 5, false],
    [6, 0, true],
    [0, 6, true],
    [-6, 0, true],
    [3, -6, true],
  ])("a move of (%i, %i) from the press starts a drag: %s", (dx, dy, drags) => {
    expect(exceedsThreshold(100, 200, 100 + dx, 200 + dy)).toBe(drags);
  });
});

describe("press and drag on a card", () => {
  it("hands over once, with the press position, after the pointer moves past the threshold", () => {
    let s = pressStep<string>(null, { type: "press", stamp: "A", x: 10, y: 20 });
    expect(s.pressStart).toEqual({ stamp: "A", startX: 10, startY: 20 });
    s = pressStep(s.pressStart, { type: "move", x: 15, y: 25 });
    expect(s.dragStart).toBeNull();
    expect(s.pressStart).not.toBeNull();
    s = pressStep(s.pressStart, { type: "move", x: 16, y: 20 });
    expect(s.dragStart).toEqual({ stamp: "A", startX: 10, startY: 20 });
    expect(s.pressStart).toBeNull();
    // later moves do nothing more
    expect(pressStep(s.pressStart, { type: "move", x: 100, y: 100 }).dragStart).toBeNull();
  });

  it("a release before the threshold ends the press without a drag", () => {
    let s = pressStep<string>(null, { type: "press", stamp: "A", x: 0, y: 0 });
    s = pressStep(s.pressStart, { type: "release" });
    expect(s).toEqual({ pressStart: null, dragStart: null });
  });
});
