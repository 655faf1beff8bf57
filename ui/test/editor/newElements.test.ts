import { describe, expect, it } from "vitest";
import { cascaded, fittedImage, newElement, newEllipse, newLine, newRect, newText } from "../../src/editor/newElements";
import type { StampElement } from "../../src/editor/types";

describe("toolbar add buttons", () => {
  it.each([
    [200, 80, 50, 32],
    [300, 150, 60, 40],
    [100, 50, 25, 20],
  ])("a rectangle on a %i × %i canvas is %i × %i at (10, 10)", (W, H, w, h) => {
    expect(newRect(W, H)).toEqual({ type: "rect", x: 10, y: 10, w, h, fill: "#cccccc", stroke: "#333333", strokeWidth: 1 });
  });

  it.each([
    [80, 14],
    [30, 9],
    [40, 12],
  ])("a text on a canvas %i high has size %d", (H, size) => {
    expect(newText(200, H)).toEqual({ type: "text", x: 10, y: 10, content: "Text", fontSize: size, fontFamily: "Helvetica", color: "#000000" });
  });

  it.each([
    [200, 80, 80],
    [300, 150, 100],
  ])("a line on %i × %i runs at half height from x 10 to %i", (W, H, x2) => {
    expect(newLine(W, H)).toEqual({ type: "line", x1: 10, y1: H / 2, x2, y2: H / 2, stroke: "#333333", strokeWidth: 1 });
  });

  it("an ellipse fills the default rectangle's box, unfilled", () => {
    const e = newEllipse(200, 80);
    expect(e).toEqual({ type: "ellipse", cx: 35, cy: 26, rx: 25, ry: 16, stroke: "#333333", strokeWidth: 1 });
    expect("fill" in e).toBe(false);
  });

  it("newElement dispatches by kind", () => {
    expect(newElement("rect", 200, 80).type).toBe("rect");
    expect(newElement("ellipse", 200, 80).type).toBe("ellipse");
  });
});

describe("image fit", () => {
  it.each([
    // natural size, canvas, expected element box
    [1000, 500, 200, 80, { x: 36, y: 8, w: 128, h: 64 }],
    [100, 40, 200, 80, { x: 50, y: 20, w: 100, h: 40 }], // fits: never enlarged
    [50, 400, 200, 80, { x: 96, y: 8, w: 8, h: 64 }],
  ])("a %i × %i picture on a %i × %i canvas", (nw, nh, W, H, box) => {
    const el = fittedImage("data:image/png;base64,AA==", nw, nh, W, H);
    expect(el.type).toBe("image");
    expect(el.src).toBe("data:image/png;base64,AA==");
    expect(el.x).toBeCloseTo(box.x, 9);
    expect(el.y).toBeCloseTo(box.y, 9);
    expect(el.w).toBeCloseTo(box.w, 9);
    expect(el.h).toBeCloseTo(box.h, 9);
  });
});

describe("new elements are cascaded", () => {
  const at = (el: StampElement) => (el.type === "line" ? [el.x1, el.y1] : el.type === "ellipse" ? [el.cx - el.rx, el.cy - el.ry] : [(el as { x: number }).x, (el as { y: number }).y]);

  it("elements added one after another each get a spot of their own", () => {
    let list: StampElement[] = [];
    for (const kind of ["rect", "rect", "text", "ellipse", "rect"] as const) list = [...list, cascaded(newElement(kind, 200, 80), list, 200, 80)];
    expect(list.map(at)).toEqual([
      [10, 10],
      [18, 18],
      [26, 26],
      [34, 34],
      // four steps reach the bottom of an 80-high canvas: the fifth starts again at the top
      [18, 10],
    ]);
  });

  it.each<[string, StampElement[], number[]]>([
    ["a free spot is taken as it is", [{ type: "rect", x: 0, y: 0, w: 200, h: 80 }], [10, 10]],
    ["a freed spot is used again", [{ type: "rect", x: 18, y: 18, w: 5, h: 5 }], [10, 10]],
    ["past the bottom of a low canvas it starts again a step further right", [{ type: "text", x: 10, y: 10, content: "" }, { type: "text", x: 18, y: 18, content: "" }], [18, 10]],
  ])("%s", (_, existing, spot) => {
    expect(at(cascaded(newElement("rect", 200, 40), existing, 200, 40))).toEqual(spot);
  });

  it("a line moves as a whole", () => {
    const first = newElement("line", 200, 80);
    expect(cascaded(first, [first], 200, 80)).toMatchObject({ x1: 18, y1: 48, x2: 88, y2: 48 });
  });
});
