import { describe, expect, it } from "vitest";
import { transformPathData, translatePathData } from "../../src/editor/pathData";

describe("path data rewriting", () => {
  it.each([
    // drag: absolute coordinates move, relative steps do not
    ["M10 20 L30 40 Z", 5, -5, "M15 15 L35 35 Z"],
    ["M0,0 h10 v10 H0 V5 z", 2, 3, "M2 3 h10 v10 H2 V8 z"],
    // a leading relative moveto is absolute; its further pairs are relative linetos
    ["m10 10 5 5 l1 1", 1, 1, "m11 11 5 5 l1 1"],
    // a later relative moveto stays relative
    ["M0 0 L5 5 z m3 3 l1 1", 10, 0, "M10 0 L15 5 z m3 3 l1 1"],
    ["M0 0 C1 2 3 4 5 6 S7 8 9 10 Q1 1 2 2 T3 3", 1, 0, "M1 0 C2 2 4 4 6 6 S8 8 10 10 Q2 1 3 2 T4 3"],
    // arcs: radii, angle and flags stay, end point moves; compact flags are read
    ["M0 0 A10 5 30 0 1 20 20", 1, 2, "M1 2 A10 5 30 0 1 21 22"],
    ["M0 0a10 10 0 0110 10", 5, 5, "M5 5 a10 10 0 0 1 10 10"],
    // compact numbers
    ["M1.5.5L-1-2", 1, 1, "M2.5 1.5 L0 -1"],
  ])("%s moved by (%d, %d)", (d, dx, dy, expected) => {
    expect(translatePathData(d, dx, dy)).toBe(expected);
  });

  it("scales points, relative steps and arc radii; a mirror flips the arc's sweep", () => {
    expect(transformPathData("M10 10 l10 0 A5 5 0 0 1 30 10", { sx: 2, sy: 3, tx: 1, ty: 1 })).toBe("M21 31 l20 0 A10 15 0 0 1 61 31");
    expect(transformPathData("M0 0 A5 5 0 0 1 10 0", { sx: -1, sy: 1, tx: 0, ty: 0 })).toBe("M0 0 A5 5 0 0 0 -10 0");
  });

  it.each(["", "M10", "10 10 L5 5", "M1 2 X3 4"])("leaves unreadable data %j unchanged", (d) => {
    expect(translatePathData(d, 3, 4)).toBe(d);
  });

  it("the identity leaves the text exactly as written", () => {
    expect(translatePathData("M 1,1 L 2,2", 0, 0)).toBe("M 1,1 L 2,2");
  });
});
