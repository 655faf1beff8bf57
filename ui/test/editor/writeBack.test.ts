import { describe, expect, it } from "vitest";
import { shapeFor } from "../../src/editor/canvasGeometry";
import type { StampElement } from "../../src/editor/types";
import { dragEndPatch, transformEndPatch, type ShapeState } from "../../src/editor/writeBack";

const W = 200;
const still: ShapeState = { x: 0, y: 0, scaleX: 1, scaleY: 1, rotation: 0 };

/** Applies Konva's node transform (translate · rotate · scale · translate(-offset)) to a point. */
function onScreen(st: ShapeState, p: [number, number], offsetX = 0): [number, number] {
  const a = (st.rotation * Math.PI) / 180;
  const x = (p[0] - offsetX) * st.scaleX;
  const y = p[1] * st.scaleY;
  return [st.x + x * Math.cos(a) - y * Math.sin(a), st.y + x * Math.sin(a) + y * Math.cos(a)];
}

describe("drag end write-back", () => {
  it.each<[string, StampElement, { x: number; y: number }, Record<string, unknown>]>([
    ["rect", { type: "rect", x: 1, y: 2, w: 10, h: 10 }, { x: 30, y: 40 }, { x: 30, y: 40 }],
    ["image", { type: "image", x: 1, y: 2, w: 10, h: 10, src: "" }, { x: 30, y: 40 }, { x: 30, y: 40 }],
    ["ellipse", { type: "ellipse", cx: 5, cy: 5, rx: 3, ry: 3 }, { x: 30, y: 40 }, { cx: 30, cy: 40 }],
    ["left text", { type: "text", x: 1, y: 2, content: "a" }, { x: 30, y: 40 }, { x: 30, y: 40 }],
    // a line's shape stands at the origin: its offset is added to both ends (absent ones are 0)
    ["line", { type: "line", x1: 10, y1: 20, x2: 30, y2: 20 } as StampElement, { x: 5, y: -3 }, { x1: 15, y1: 17, x2: 35, y2: 17 }],
    ["line without y2", { type: "line", x1: 10, y1: 20, x2: 30 } as unknown as StampElement, { x: 5, y: 5 }, { x1: 15, y1: 25, x2: 35, y2: 5 }],
    ["path", { type: "path", d: "M0 0 L10 10" }, { x: 5, y: 6 }, { d: "M5 6 L15 16" }],
  ])("%s", (_name, el, pos, expected) => {
    expect(dragEndPatch(el, pos)).toEqual(expected);
  });

  it("a centred text keeps its place: x is the middle of its box where it was dropped", () => {
    const el: StampElement = { type: "text", x: 100, y: 40, content: "NEW", align: "center" };
    const shape = shapeFor(el, W, (text, size) => text.length * size);
    if (shape.kind !== "text") throw new Error("text expected");
    // the box fits the text (36 wide) and is held by its middle
    expect(shape.props.offsetX).toBe(18);
    // dragged 30 right and 5 down: the box's left edge goes from 82 to 112
    const moved = { x: shape.props.x + 30, y: shape.props.y + 5 };
    const leftEdge = moved.x - shape.props.offsetX;
    const patch = dragEndPatch(el, moved);
    expect(patch).toEqual({ x: leftEdge + 18, y: 45 });
    expect(patch.x).toBe(130);
  });

  it("a turned line keeps the place where it was dropped", () => {
    const el: StampElement = { type: "line", x1: 10, y1: 0, x2: 50, y2: 0, rotation: 30 };
    const st: ShapeState = { x: 12, y: -7, scaleX: 1, scaleY: 1, rotation: 30 };
    const before = [onScreen(st, [10, 0]), onScreen(st, [50, 0])];
    const p = dragEndPatch(el, st) as { x1: number; y1: number; x2: number; y2: number };
    const after = [onScreen({ ...still, rotation: 30 }, [p.x1, p.y1]), onScreen({ ...still, rotation: 30 }, [p.x2, p.y2])];
    for (let i = 0; i < 2; i++) {
      expect(after[i][0]).toBeCloseTo(before[i][0], 5);
      expect(after[i][1]).toBeCloseTo(before[i][1], 5);
    }
  });
});

describe("write-backs carry no floating-point noise", () => {
  it("a line dragged through a turn of 90° lands on whole units", () => {
    const el: StampElement = { type: "line", x1: 10, y1: 40, x2: 80, y2: 40, rotation: 90 };
    expect(dragEndPatch(el, { x: 5, y: 15, rotation: 90 })).toEqual({ x1: 25, y1: 35, x2: 95, y2: 35 });
  });
});

describe("transform end write-back", () => {
  it.each<[string, StampElement, ShapeState, Record<string, unknown>]>([
    ["rect doubled", { type: "rect", x: 0, y: 0, w: 10, h: 20 }, { x: 3, y: 4, scaleX: 2, scaleY: 0.5, rotation: 0 }, { x: 3, y: 4, w: 20, h: 10, rotation: 0 }],
    ["rect never below 5", { type: "rect", x: 0, y: 0, w: 10, h: 20 }, { x: 0, y: 0, scaleX: 0.1, scaleY: 0.1, rotation: 0 }, { x: 0, y: 0, w: 5, h: 5, rotation: 0 }],
    ["rect without size counts 50", { type: "rect", x: 0, y: 0 } as unknown as StampElement, { x: 0, y: 0, scaleX: 2, scaleY: 1, rotation: 0 }, { x: 0, y: 0, w: 100, h: 50, rotation: 0 }],
    ["image kept in ratio", { type: "image", x: 0, y: 0, w: 40, h: 20, src: "" }, { x: 1, y: 1, scaleX: 1.5, scaleY: 1.5, rotation: 0 }, { x: 1, y: 1, w: 60, h: 30, rotation: 0 }],
    ["image never below 5", { type: "image", x: 0, y: 0, w: 40, h: 20, src: "" }, { x: 1, y: 1, scaleX: 0.1, scaleY: 0.1, rotation: 0 }, { x: 1, y: 1, w: 5, h: 5, rotation: 0 }],
    ["ellipse", { type: "ellipse", cx: 0, cy: 0, rx: 10, ry: 4 }, { x: 7, y: 8, scaleX: 3, scaleY: 1, rotation: 45 }, { cx: 7, cy: 8, rx: 30, ry: 5, rotation: 45 }],
    ["ellipse without radii counts 20", { type: "ellipse", cx: 0, cy: 0 } as unknown as StampElement, { x: 0, y: 0, scaleX: 0.5, scaleY: 2, rotation: 0 }, { cx: 0, cy: 0, rx: 10, ry: 40, rotation: 0 }],
    ["text doubled in width doubles its size", { type: "text", x: 0, y: 0, content: "a", fontSize: 10 }, { x: 2, y: 3, scaleX: 2, scaleY: 1, rotation: 0 }, { x: 2, y: 3, fontSize: 20, rotation: 0 }],
    ["text made taller by its top or bottom handle grows its size", { type: "text", x: 0, y: 10, content: "a", fontSize: 10 }, { x: 0, y: 4, scaleX: 1, scaleY: 1.5, rotation: 0 }, { x: 0, y: 4, fontSize: 15, rotation: 0 }],
    ["text made lower by its bottom handle shrinks its size", { type: "text", x: 0, y: 10, content: "a", fontSize: 10 }, { x: 0, y: 10, scaleX: 1, scaleY: 0.5, rotation: 0 }, { x: 0, y: 10, fontSize: 5, rotation: 0 }],
    ["text size never below 4", { type: "text", x: 0, y: 0, content: "a" }, { x: 0, y: 0, scaleX: 0.1, scaleY: 0.1, rotation: 0 }, { x: 0, y: 0, fontSize: 4, rotation: 0 }],
    ["rect turned", { type: "rect", x: 0, y: 0, w: 10, h: 10 }, { x: 9, y: -2, scaleX: 1, scaleY: 1, rotation: 90 }, { x: 9, y: -2, w: 10, h: 10, rotation: 90 }],
  ])("%s", (_name, el, st, expected) => {
    const patch = transformEndPatch(el, st);
    for (const [k, v] of Object.entries(expected)) expect(patch[k]).toBeCloseTo(v as number, 6);
    expect(Object.keys(patch).sort()).toEqual(Object.keys(expected).sort());
  });

  it("a centred text turned or resized keeps its anchor where the user sees it", () => {
    const el: StampElement = { type: "text", x: 100, y: 40, content: "X", align: "center", fontSize: 10 };
    // the transformer turned the box by 90° about its middle and moved the shape's anchor
    const st: ShapeState = { x: 110, y: 35, scaleX: 1.5, scaleY: 1.5, rotation: 90 };
    expect(transformEndPatch(el, st)).toEqual({ x: 110, y: 35, fontSize: 15, rotation: 90 });
  });

  it.each<[string, StampElement, ShapeState]>([
    ["line turned about the box centre", { type: "line", x1: 10, y1: 40, x2: 90, y2: 40 }, { x: 90, y: -10, scaleX: 1, scaleY: 1, rotation: 90 }],
    ["line stretched and turned", { type: "line", x1: 10, y1: 40, x2: 90, y2: 40, rotation: 10 }, { x: -3, y: 8, scaleX: 1.5, scaleY: 1, rotation: 25 }],
    ["path turned", { type: "path", d: "M10 10 L50 10 L50 30 Z" }, { x: 40, y: -20, scaleX: 1, scaleY: 1, rotation: 45 }],
    ["path stretched", { type: "path", d: "M10 10 l40 0 L50 30 Z" }, { x: 4, y: 2, scaleX: 2, scaleY: 0.5, rotation: -30 }],
  ])("%s: shown at release exactly as stored (turned about the origin)", (_n, el, st) => {
    const patch = transformEndPatch(el, st);
    expect(patch.rotation).toBe(st.rotation);
    const stored = { ...still, rotation: st.rotation };
    const points =
      el.type === "line"
        ? [[[el.x1, el.y1], [patch.x1, patch.y1]], [[el.x2, el.y2], [patch.x2, patch.y2]]]
        : [[[10, 10], firstPoint(patch.d as string)]];
    for (const [before, after] of points as [number, number][][]) {
      const a = onScreen(st, before);
      const b = onScreen(stored, after);
      // path data is written with three decimals
      const digits = el.type === "path" ? 2 : 5;
      expect(b[0]).toBeCloseTo(a[0], digits);
      expect(b[1]).toBeCloseTo(a[1], digits);
    }
  });
});

function firstPoint(d: string): [number, number] {
  const m = /M\s*(-?[\d.]+)[ ,]+(-?[\d.]+)/.exec(d);
  if (!m) throw new Error("no moveto in " + d);
  return [Number(m[1]), Number(m[2])];
}
