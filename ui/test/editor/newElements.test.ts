import { describe, expect, it } from "vitest";
import { fittedImage, newElement, newEllipse, newLine, newRect, newText } from "../../src/editor/newElements";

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
