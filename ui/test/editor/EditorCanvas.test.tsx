import { render } from "@testing-library/react";
import type Konva from "konva";
import KonvaCore from "konva/lib/Core";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { EditorCanvas, type EditorCanvasProps } from "../../src/editor/EditorCanvas";
import type { StampElement } from "../../src/editor/types";

// jsdom has no 2-D canvas: give the scene library a context that accepts every call.
let restore: () => void;
beforeAll(() => {
  const original = HTMLCanvasElement.prototype.getContext;
  const fake = (canvas: HTMLCanvasElement) =>
    new Proxy({ canvas } as Record<string | symbol, unknown>, {
      get: (target, key) => {
        if (key in target) return target[key];
        if (key === "measureText") return (t: string) => ({ width: t.length * 6, actualBoundingBoxAscent: 8, actualBoundingBoxDescent: 2 });
        if (key === "getImageData") return () => ({ data: new Uint8ClampedArray(4) });
        if (key === "createLinearGradient" || key === "createRadialGradient" || key === "createPattern") return () => ({ addColorStop() {} });
        return () => {};
      },
      set: (target, key, value) => {
        target[key] = value;
        return true;
      },
    });
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
    return fake(this);
  } as unknown as typeof original;
  restore = () => {
    HTMLCanvasElement.prototype.getContext = original;
  };
});
afterAll(() => restore());

const elements: StampElement[] = [
  { type: "rect", x: 10, y: 10, w: 50, h: 30, stroke: "#333333" },
  { type: "line", x1: 10, y1: 40, x2: 80, y2: 40, rotation: 0 },
  { type: "text", x: 100, y: 20, content: "{{date}}", align: "center" },
  { type: "path", d: "M0 0 L10 10" },
  { type: "image", x: 0, y: 0, w: 10, h: 10, src: "data:image/png;base64,AA==" },
];

function mount(extra: Partial<EditorCanvasProps> = {}) {
  const props: EditorCanvasProps = {
    elements,
    canvasWidth: 200,
    canvasHeight: 80,
    selectedIndex: null,
    onSelect: vi.fn(),
    onUpdateElement: vi.fn(),
    zoom: 3,
    ...extra,
  };
  const view = render(<EditorCanvas {...props} />);
  const stage = KonvaCore.stages[KonvaCore.stages.length - 1] as Konva.Stage;
  return { props, view, stage };
}

const shapesOf = (stage: Konva.Stage) => (stage.findOne("Group") as Konva.Group).getChildren();

describe("EditorCanvas", () => {
  it("draws the stage at zoom with the paper, an outline that ignores the pointer, and the shapes in order", () => {
    const { stage, view } = mount();
    expect([stage.width(), stage.height(), stage.scaleX()]).toEqual([600, 240, 3]);
    const layer = stage.getLayers()[0];
    const [paper, outline] = layer.getChildren();
    expect(paper.getAttrs()).toMatchObject({ name: "paper", width: 200, height: 80, fill: "#ffffff" });
    expect(outline.getAttrs()).toMatchObject({ stroke: "#ccc", strokeWidth: 0.5, listening: false });
    // the image is not drawn until decoded
    expect(shapesOf(stage).map((s) => s.getClassName())).toEqual(["Rect", "Line", "Text", "Path"]);
    expect(shapesOf(stage).every((s) => s.draggable())).toBe(true);
    expect(stage.findOne("Transformer")).toBeTruthy();
    view.unmount();
  });

  it.each([1, 3, 6])("at zoom %d strokes and grab bands scale with the drawing; a centred text is held by its middle", (zoom) => {
    const { stage, view } = mount({ zoom });
    const [rect, line, text] = shapesOf(stage) as Konva.Shape[];
    for (const shape of [rect, line]) {
      expect(shape.strokeScaleEnabled()).toBe(true);
      expect(shape.getAbsoluteScale().x).toBe(zoom);
    }
    // a 1-unit stroke is `zoom` pixels on screen; the line is grabbed on a 10-unit band
    expect(rect.strokeWidth() * rect.getAbsoluteScale().x).toBe(zoom);
    expect(line.hitStrokeWidth()).toBe(10);
    // "{{date}}" measures 8 × 6 = 48 units at 1000 (the size it is measured at; the fake
    // context's widths do not grow with it) × 12 / 1000
    expect(text.offsetX()).toBeCloseTo((48 * 12) / 1000 / 2, 6);
    expect(text.x()).toBe(100);
    view.unmount();
  });

  it("binds the transformer to the selected shape with the settings of its kind", () => {
    const { stage, view, props } = mount({ selectedIndex: 2 });
    const tr = stage.findOne("Transformer") as Konva.Transformer;
    expect(tr.nodes()).toEqual([shapesOf(stage)[2]]);
    expect(tr.enabledAnchors()).toHaveLength(8);
    expect(tr.keepRatio()).toBe(false);
    view.rerender(<EditorCanvas {...props} selectedIndex={null} />);
    expect(tr.nodes()).toEqual([]);
    view.unmount();
  });

  it("a click on a shape selects it; a click on the paper clears the selection", () => {
    const { stage, props, view } = mount();
    shapesOf(stage)[0].fire("click", { evt: new MouseEvent("click") }, true);
    expect(props.onSelect).toHaveBeenLastCalledWith(0);
    stage.getLayers()[0].getChildren()[0].fire("click", { evt: new MouseEvent("click") }, true);
    expect(props.onSelect).toHaveBeenLastCalledWith(null);
    view.unmount();
  });

  it("the end of a drag writes back per kind; a line goes back to the origin", () => {
    const { stage, props, view } = mount();
    const [rect, line, text] = shapesOf(stage);
    rect.position({ x: 20, y: 25 });
    rect.fire("dragend", { evt: new MouseEvent("mouseup") });
    expect(props.onUpdateElement).toHaveBeenLastCalledWith(0, { x: 20, y: 25 });
    line.position({ x: 5, y: -3 });
    line.fire("dragend", { evt: new MouseEvent("mouseup") });
    expect(props.onUpdateElement).toHaveBeenLastCalledWith(1, { x1: 15, y1: 37, x2: 85, y2: 37 });
    expect(line.position()).toEqual({ x: 0, y: 0 });
    // centred text: the box's left edge moved from 0 to 30, so x = 30 + 100
    text.position({ x: 130, y: 20 });
    text.fire("dragend", { evt: new MouseEvent("mouseup") });
    expect(props.onUpdateElement).toHaveBeenLastCalledWith(2, { x: 130, y: 20 });
    view.unmount();
  });

  it("the end of a transform reads and resets the scale", () => {
    const { stage, props, view } = mount();
    const rect = shapesOf(stage)[0];
    rect.setAttrs({ x: 12, y: 14, scaleX: 2, scaleY: 0.1, rotation: 30 });
    rect.fire("transformend", { evt: new MouseEvent("mouseup") });
    expect(props.onUpdateElement).toHaveBeenLastCalledWith(0, { x: 12, y: 14, w: 100, h: 5, rotation: 30 });
    expect([rect.scaleX(), rect.scaleY()]).toEqual([1, 1]);
    view.unmount();
  });

  it("with the rotation preview: turned group, no transformer, nothing draggable or selectable", () => {
    const { stage, props, view } = mount({ templateRotation: 90, selectedIndex: 0 });
    expect(stage.width()).toBeCloseTo(240, 6);
    expect(stage.height()).toBeCloseTo(600, 6);
    const group = stage.findOne("Group") as Konva.Group;
    expect(group.rotation()).toBe(90);
    expect(stage.findOne("Transformer")).toBeFalsy();
    // Only the stamp's own elements over plain paper: no unturned outline of the canvas.
    const layer = stage.getLayers()[0];
    expect(layer.getChildren().map((n) => n.getClassName())).toEqual(["Rect", "Group"]);
    expect(layer.getChildren()[0].getAttrs()).toMatchObject({ name: "paper", width: 80, height: 200, fill: "#ffffff" });
    const shapes = shapesOf(stage);
    expect(shapes.some((s) => s.draggable())).toBe(false);
    shapes[0].fire("click", { evt: new MouseEvent("click") }, true);
    stage.fire("click", { evt: new MouseEvent("click") }, true);
    expect(props.onSelect).not.toHaveBeenCalled();
    view.unmount();
  });
});
