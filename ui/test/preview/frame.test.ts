import { describe, expect, it } from "vitest";
import { elementPivot, previewFrame } from "../../src/preview/frame";
import { screenFont, textAnchor } from "../../src/preview/fonts";

const close = (a: number[], b: number[]) => a.forEach((v, i) => expect(v).toBeCloseTo(b[i], 9));

describe("previewFrame", () => {
  it("is the plain box scaled when not turned", () => {
    expect(previewFrame(200, 80, 2)).toEqual({ viewBox: [0, 0, 200, 80], pixelWidth: 400, pixelHeight: 160 });
    expect(previewFrame(200, 80, 1, 0).transform).toBeUndefined();
  });

  it.each([
    [90, [60, -60, 80, 200], [80, 200]],
    [-90, [60, -60, 80, 200], [80, 200]],
    [180, [0, 0, 200, 80], [200, 80]],
  ])("turned %i° shows the turned box", (r, viewBox, size) => {
    const f = previewFrame(200, 80, 1, r);
    close(f.viewBox, viewBox);
    close([f.pixelWidth, f.pixelHeight], size);
    expect(f.transform).toBe(`rotate(${r} 100 40)`);
  });
});

describe("elementPivot", () => {
  it.each([
    [{ x: 3, y: 4 }, [3, 4]],
    [{ cx: 5, cy: 6 }, [5, 6]],
    [{ x: 1, cy: 9 }, [1, 9]],
    [{ x1: 1, y1: 2 }, [0, 0]],
  ])("of %j is %j", (e, want) => {
    expect(elementPivot(e)).toEqual(want);
  });
});

describe("screen fonts", () => {
  const fallbacks = (design: string) =>
    ["Latin", "Arabic", "Hebrew", "Devanagari", "Thai", "Armenian", "Georgian", "Bengali", "Tamil", "Ethiopic", "CJK"]
      .map((s) => `'Vellumark ${design} ${s}'`)
      .join(", ");
  const sans = fallbacks("Sans"), serif = fallbacks("Serif"), mono = fallbacks("Mono");
  it.each([
    [undefined, `'Vellumark Helvetica', ${sans}, sans-serif`, "normal", "normal"],
    ["Helvetica-Oblique", `'Vellumark Helvetica', ${sans}, sans-serif`, "normal", "italic"],
    ["Times-Bold", `'Vellumark Times', ${serif}, serif`, "bold", "normal"],
    ["Poppins-Bold", `'Vellumark Poppins', ${sans}, sans-serif`, "bold", "normal"],
    ["Poppins-Italic", `'Vellumark Poppins', ${sans}, sans-serif`, "normal", "normal"],
    ["Courier-BoldOblique", `'Vellumark Courier', ${mono}, monospace`, "bold", "italic"],
    ["Symbol", `'Vellumark Helvetica', ${sans}, sans-serif`, "normal", "normal"],
  ])("%j draws as %s %s %s", (name, family, weight, style) => {
    expect(screenFont(name)).toEqual({ family, weight, style });
  });

  it.each([
    ["center", "middle"],
    ["right", "end"],
    ["left", "start"],
    [undefined, "start"],
    ["justify", "start"],
  ])("align %j anchors %s", (align, anchor) => {
    expect(textAnchor(align)).toBe(anchor);
  });
});
