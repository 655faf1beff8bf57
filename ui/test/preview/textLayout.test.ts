import { describe, expect, it } from "vitest";
import { BASELINE_DROP, LAYOUT_MAGNIFICATION, textPlacement, shownText } from "../../src/preview/textLayout";

describe("textPlacement", () => {
  it.each([
    // x, y (top of the line), size -> baseline, magnified size
    [100, 12, 22, 27.84, 2200],
    [10, 34, 9, 40.48, 900],
    [0, 0, 12, 8.64, 1200],
    [18.5, 0.1, 0.2, 0.244, 20],
  ])("puts the baseline of a line at (%s, %s) in %s points 0.72 em down", (x, y, size, baseline, magnified) => {
    const p = textPlacement(x, y, size);
    expect(p.transform).toBe(`translate(${x} ${baseline}) scale(0.01)`);
    expect(p.fontSize).toBe(magnified);
    expect(baseline).toBeCloseTo(y + BASELINE_DROP * size, 9);
    // Scaled back, the magnified size is the element's size.
    expect(p.fontSize / LAYOUT_MAGNIFICATION).toBeCloseTo(size, 9);
  });
});

describe("shownText", () => {
  it.each([
    ["Cafe\u0301", "Café"],
    ["Zoe\u0308 · Nguye\u0302\u0303n", "Zoë · Nguyễn"],
    ["q\u0301", "q\u0301"], // no composed character: left as typed
    ["Final · Łódź", "Final · Łódź"],
  ])("%j is drawn as %j", (typed, shown) => {
    expect(shownText(typed)).toBe(shown);
  });
});
