import { describe, expect, it } from "vitest";
import { placeMenu } from "../../src/palette/menuPlacement";
import { stampTestId } from "../../src/palette/testIds";

describe("menu kept inside the window", () => {
  it.each([
    // rect, window, expected
    [{ left: 100, top: 100, width: 180, height: 200 }, [1200, 800], { left: 100, top: 100 }],
    [{ left: 100, top: 700, width: 180, height: 200 }, [1200, 800], { left: 100, top: 596 }],
    [{ left: 1100, top: 100, width: 180, height: 200 }, [1200, 800], { left: 1016, top: 100 }],
    [{ left: 1100, top: 700, width: 180, height: 200 }, [1200, 800], { left: 1016, top: 596 }],
    [{ left: 1020, top: 600, width: 180, height: 200 }, [1200, 800], { left: 1020, top: 600 }], // exactly at the edges
  ])("%j in %j", (rect, [w, h], expected) => {
    expect(placeMenu(rect, w, h)).toEqual(expected);
  });
});

describe("card test ids", () => {
  it.each([
    ["Approved", "stamp-approved"],
    ["New Stamp", "stamp-new-stamp"],
    ["Paid  in\tFull", "stamp-paid-in-full"],
    ["Copy (Copy)", "stamp-copy-(copy)"],
  ])("%j → %s", (name, id) => expect(stampTestId(name)).toBe(id));
});
