import { describe, expect, it } from "vitest";
import { CHECKERBOARD, shapeFor, stageGeometry } from "../../src/editor/canvasGeometry";
import { canvasFont } from "../../src/editor/fonts";
import { screenFont } from "../../src/preview/fonts";
import { colourInputValue, fraction, isColourSet, isRefused, notNegative, numberInputValue, positive, readNumber, typedNumber } from "../../src/editor/inputs";
import { limitBox, transformerSettings } from "../../src/editor/transformerRules";
import type { StampElement } from "../../src/editor/types";
import { previewFrame } from "../../src/preview/frame";

describe("stage geometry", () => {
  it("without rotation: the canvas at zoom on outlined paper, no turn", () => {
    expect(stageGeometry(200, 80, 3, 0)).toEqual({
      width: 600,
      height: 240,
      paper: { x: 0, y: 0, width: 200, height: 80 },
      outline: true,
      group: { x: 0, y: 0, offsetX: 0, offsetY: 0, rotation: 0 },
    });
  });

  it("with a 90° preview: the turned canvas's bounding box, the group turned about the centre", () => {
    const g = stageGeometry(200, 80, 2, 90);
    expect(g.width).toBeCloseTo(160, 9);
    expect(g.height).toBeCloseTo(400, 9);
    expect(g.group.x).toBeCloseTo(40, 9);
    expect(g.group.y).toBeCloseTo(100, 9);
    expect(g.group).toMatchObject({ offsetX: 100, offsetY: 40, rotation: 90 });
  });

  // The turned preview shows only what the saved stamp has: no unturned square outline of the
  // canvas around its own frame, and the box the placed stamp takes on the page.
  it.each([
    [30, 200, 80],
    [90, 200, 80],
    [-45, 120, 120],
    [180, 200, 80],
  ])("a %s° preview of %s × %s stands in the placed stamp's box on plain paper", (r, w, h) => {
    const g = stageGeometry(w, h, 3, r);
    const frame = previewFrame(w, h, 3, r);
    expect(g.width).toBeCloseTo(frame.pixelWidth, 9);
    expect(g.height).toBeCloseTo(frame.pixelHeight, 9);
    expect(g.outline).toBe(false);
    expect(g.paper).toEqual({ x: 0, y: 0, width: frame.viewBox[2], height: frame.viewBox[3] });
  });

  it("the checkerboard behind the stage", () => {
    expect(CHECKERBOARD).toBe("repeating-conic-gradient(#ddd 0% 25%, #eee 0% 50%) 0 0 / 16px 16px");
  });
});

describe("shapes per kind", () => {
  const W = 200;
  it.each<[string, StampElement, Record<string, unknown>]>([
    ["rect with defaults", { type: "rect" } as unknown as StampElement, { x: 0, y: 0, width: 50, height: 50, fill: undefined, fillEnabled: false, stroke: undefined, opacity: 1, rotation: 0 }],
    ["a filled rect takes the pointer inside", { type: "rect", x: 0, y: 0, w: 5, h: 5, fill: "#ff0000" }, { fill: "#ff0000", fillEnabled: true }],
    ["an unfilled ellipse is grabbed on its stroke only", { type: "ellipse", cx: 0, cy: 0, rx: 5, ry: 5, fill: "none", stroke: "#000000" }, { fill: undefined, fillEnabled: false }],
    ["rect, 'none' and 'transparent' paint nothing", { type: "rect", x: 1, y: 2, w: 3, h: 4, fill: "none", stroke: "transparent", cornerRadius: 2, opacity: 0.5, rotation: 10 }, { x: 1, y: 2, width: 3, height: 4, fill: undefined, stroke: undefined, cornerRadius: 2, opacity: 0.5, rotation: 10 }],
    ["line through its ends at the origin, black without stroke, 10-unit hit area", { type: "line", x1: 1, y1: 2, x2: 3, y2: 4 }, { x: 0, y: 0, points: [1, 2, 3, 4], stroke: "#000", strokeWidth: 1, hitStrokeWidth: 10 }],
    ["ellipse with default radii", { type: "ellipse", cx: 5, cy: 6 } as unknown as StampElement, { x: 5, y: 6, radiusX: 20, radiusY: 20 }],
    ["path at the origin", { type: "path", d: "M0 0L5 5", fill: "#123456" }, { x: 0, y: 0, data: "M0 0L5 5", fill: "#123456" }],
    ["image", { type: "image", x: 1, y: 2, w: 30, h: 40, src: "data:x" }, { x: 1, y: 2, width: 30, height: 40, src: "data:x" }],
    ["left text fits", { type: "text", x: 10, y: 5, content: "{{date}}" }, { x: 10, y: 5, text: "{{date}}", fontSize: 12, fill: "#000", align: "left", offsetX: 0, fontFamily: screenFont("Helvetica").family, fontStyle: "normal" }],
    ["centred text: a box fitting the text held by its middle", { type: "text", x: 100, y: 5, content: "abcd", align: "center", color: "#ff0000" }, { x: 100, offsetX: 24, align: "center", fill: "#ff0000" }],
    ["right text ends at x", { type: "text", x: 150, y: 5, content: "abcd", align: "right" }, { x: 150, offsetX: 48, align: "right" }],
    ["centred text wider than the canvas keeps its middle on x, not cut off", { type: "text", x: 100, y: 5, content: "x".repeat(40), align: "center" }, { x: 100, offsetX: 240 }],
    ["text colour that is not #rrggbb is black", { type: "text", x: 0, y: 0, content: "a", color: "red" }, { fill: "#000" }],
  ])("%s", (_n, el, expected) => {
    const spec = shapeFor(el, W, (text, size) => text.length * size);
    expect(spec.kind).toBe(el.type);
    expect(spec.props).not.toHaveProperty("width", W);
    expect(spec.props).not.toHaveProperty("strokeScaleEnabled");
    expect(spec.props).toMatchObject(expected);
  });
});

describe("canvas fonts", () => {
  // The canvas draws with the preview's stacks: the faces the PDF carries.
  it.each([
    [undefined, "'Vellumark Helvetica'", "normal"],
    ["Helvetica-Bold", "'Vellumark Helvetica'", "bold"],
    ["Helvetica-Oblique", "'Vellumark Helvetica'", "italic"],
    ["Courier-BoldOblique", "'Vellumark Courier'", "bold italic"],
    ["Times-Roman", "'Vellumark Times'", "normal"],
    ["Poppins-Bold", "'Vellumark Poppins'", "bold"],
  ])("%s", (name, first, style) => {
    const font = canvasFont(name);
    expect(font.family.split(", ")[0]).toBe(first);
    expect(font.family).toBe(screenFont(name).family);
    expect(font.style).toBe(style);
  });
});

describe("transformer", () => {
  it("images: corners only with a fixed ratio; the rest: eight anchors, free ratio; all turn", () => {
    expect(transformerSettings("image")).toMatchObject({ rotateEnabled: true, keepRatio: true });
    expect(transformerSettings("image").enabledAnchors).toHaveLength(4);
    for (const t of ["rect", "text", "line", "ellipse", "path"] as const) {
      expect(transformerSettings(t)).toMatchObject({ rotateEnabled: true, keepRatio: false });
      expect(transformerSettings(t).enabledAnchors).toHaveLength(8);
    }
  });

  const box = (width: number, height: number) => ({ x: 0, y: 0, width, height, rotation: 0 });
  it.each([
    [box(50, 50), box(40, 40), box(40, 40)],
    [box(50, 50), box(4.9, 40), box(50, 50)], // narrower than 5: refused
    [box(50, 50), box(40, 4), box(50, 50)], // lower than 5: refused
    [box(50, 50), box(5, 5), box(5, 5)],
    [box(100, 1), { ...box(100, 1), rotation: 30 }, { ...box(100, 1), rotation: 30 }], // a thin line still turns
    [box(100, 1), box(120, 1), box(120, 1)], // and grows
  ])("from %j to %j gives %j", (oldBox, newBox, expected) => {
    expect(limitBox(oldBox, newBox)).toEqual(expected);
  });
});

describe("inputs", () => {
  it.each([
    ["12", 12],
    ["1.5", 1.5],
    ["-3", -3],
    ["", null],
    ["abc", null],
    ["0x10", 0],
  ])("%j reads as %j", (text, v) => expect(readNumber(text)).toBe(v));

  it.each<[string, string, typeof positive, number | null, boolean]>([
    ["an emptied field keeps the stored value", "", positive, null, false],
    ["text that is no number keeps it, and is marked", "abc", positive, null, true],
    ["a font size of 0 is refused", "0", positive, null, true],
    ["a negative size is refused", "-2", positive, null, true],
    ["a size above 0 is taken", "0.5", positive, 0.5, false],
    ["a stroke width of 0 is taken", "0", notNegative, 0, false],
    ["an opacity above 1 is refused", "1.5", fraction, null, true],
  ])("%s", (_, text, rule, stored, refused) => {
    expect(typedNumber(text, rule)).toBe(stored);
    expect(isRefused(text, rule)).toBe(refused);
  });

  it.each<[unknown, string]>([
    [undefined, ""],
    [null, ""],
    [2.5, "2.5"],
    [24.675674, "24.68"],
    [-0.001, "0"],
    [1e-7, "0"],
    [100, "100"],
  ])("the number %j shows as %j", (v, shown) => {
    expect(numberInputValue(v)).toBe(shown);
  });

  it("colour inputs show #000000 for an unset colour, and mark it unset (an empty swatch)", () => {
    expect([colourInputValue(undefined), colourInputValue("transparent"), colourInputValue("#AABBCC")]).toEqual(["#000000", "#000000", "#aabbcc"]);
    expect([undefined, null, "", "none", "transparent", "#aabbcc"].map(isColourSet)).toEqual([false, false, false, false, false, true]);
  });
});
