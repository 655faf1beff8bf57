import { describe, expect, it } from "vitest";
import {
  HISTORY_LIMIT,
  addElement,
  canRedo,
  canUndo,
  createTemplateEditorModel,
  deleteElement,
  getTemplate,
  moveElementDown,
  moveElementUp,
  redo,
  setCanvasSize,
  setElements,
  setSelectedIndex,
  setTemplateColor,
  setTemplateName,
  setTemplateRotation,
  undo,
  updateElement,
  type TemplateEditorModel,
} from "../../src/editor/templateEditorModel";
import type { StampElement, StampTemplate } from "../../src/editor/types";

const identity = (t: StampTemplate) => t;
const rect = (x: number): StampElement => ({ type: "rect", x, y: 0, w: 10, h: 10 });

function model(elements: StampElement[] = [], extra: Partial<StampTemplate> = {}): TemplateEditorModel {
  return createTemplateEditorModel({ id: "t", name: "T", fields: [], color: "#112233", width: 200, height: 80, elements, ...extra }, identity);
}

const xs = (m: TemplateEditorModel) => m.elements.map((e) => (e as { x: number }).x);

describe("TemplateEditorModel: opening", () => {
  it("takes the normalised template's elements and size, with 200 × 80 when the size is absent or 0", () => {
    const generated: StampElement[] = [rect(1)];
    const m = createTemplateEditorModel(
      { id: "a", name: "A", fields: [], color: "#000000", width: 0, height: null },
      (t) => ({ ...t, elements: generated }),
    );
    expect(m.elements).toEqual(generated);
    expect(m.canvasWidth).toBe(200);
    expect(m.canvasHeight).toBe(80);
    expect(m.selectedIndex).toBeNull();
    expect(canUndo(m)).toBe(false);
    expect(canRedo(m)).toBe(false);
  });

  it("works on a copy: editing never changes the template it was opened on", () => {
    const elements = [rect(1)];
    let m = model(elements);
    m = updateElement(m, 0, { x: 99 });
    expect((elements[0] as { x: number }).x).toBe(1);
  });
});

describe("TemplateEditorModel: operations", () => {
  it("adds and selects; updates by merging; deletes and clears the selection", () => {
    let m = model([rect(0)]);
    m = addElement(m, rect(5));
    expect(xs(m)).toEqual([0, 5]);
    expect(m.selectedIndex).toBe(1);
    m = updateElement(m, 1, { x: 7, fill: "#ff0000" });
    expect(m.elements[1]).toMatchObject({ type: "rect", x: 7, y: 0, w: 10, fill: "#ff0000" });
    m = deleteElement(m, 0);
    expect(xs(m)).toEqual([7]);
    expect(m.selectedIndex).toBeNull();
  });

  it("setElements accepts a list or a function of the current list", () => {
    let m = model([rect(1), rect(2)]);
    m = setElements(m, (cur) => [...cur].reverse());
    expect(xs(m)).toEqual([2, 1]);
    m = setElements(m, [rect(3)]);
    expect(xs(m)).toEqual([3]);
    expect(m.undoStack.length).toBe(2);
  });

  it.each([
    // [operation, index, expected order, expected selection, recorded]
    ["up", 0, [1, 0, 2], 1, true],
    ["up", 1, [0, 2, 1], 2, true],
    ["up", 2, [0, 1, 2], null, false], // the last: nothing
    ["down", 2, [0, 2, 1], 1, true],
    ["down", 1, [1, 0, 2], 0, true],
    ["down", 0, [0, 1, 2], null, false], // the first: nothing
  ] as const)("move %s of element %i gives %j", (op, index, order, selected, recorded) => {
    const m0 = model([rect(0), rect(1), rect(2)]);
    const m = op === "up" ? moveElementUp(m0, index) : moveElementDown(m0, index);
    expect(xs(m)).toEqual(order);
    expect(m.selectedIndex).toBe(selected);
    expect(canUndo(m)).toBe(recorded);
  });

  it("getTemplate returns the canvas size, the elements and every other property as held", () => {
    const fields = [{ key: "date", label: "Date", field_type: "date", default_value: "" }];
    let m = model([rect(1)], { fields, rotation: 5 });
    m = setCanvasSize(m, 300, 150);
    m = setTemplateName(m, "Renamed");
    m = setTemplateColor(m, "#abcdef");
    m = setTemplateRotation(m, -15);
    m = addElement(m, rect(2));
    expect(getTemplate(m)).toEqual({
      id: "t",
      name: "Renamed",
      fields,
      color: "#abcdef",
      width: 300,
      height: 150,
      rotation: -15,
      elements: [rect(1), rect(2)],
    });
  });
});

describe("TemplateEditorModel: history", () => {
  it("keeps at most 50 undo entries: after 51 changes undo works 50 times", () => {
    let m = model([]);
    for (let i = 0; i < HISTORY_LIMIT + 1; i++) m = addElement(m, rect(i));
    expect(m.undoStack.length).toBe(50);
    let undone = 0;
    while (canUndo(m)) {
      m = undo(m);
      undone++;
    }
    expect(undone).toBe(50);
    // the oldest entry (the empty list) was dropped: the first add stays
    expect(xs(m)).toEqual([0]);
  });

  it("undo and redo swap whole lists and clear the selection", () => {
    let m = model([rect(0)]);
    m = updateElement(m, 0, { x: 1 });
    m = updateElement(m, 0, { x: 2 });
    m = setSelectedIndex(m, 0);
    m = undo(m);
    expect(xs(m)).toEqual([1]);
    expect(m.selectedIndex).toBeNull();
    expect(canRedo(m)).toBe(true);
    m = undo(m);
    expect(xs(m)).toEqual([0]);
    m = redo(m);
    m = redo(m);
    expect(xs(m)).toEqual([2]);
    expect(canRedo(m)).toBe(false);
    // nothing to redo: unchanged
    expect(redo(m)).toBe(m);
  });

  it("a new change empties the redo stack", () => {
    let m = model([rect(0)]);
    m = updateElement(m, 0, { x: 1 });
    m = undo(m);
    m = updateElement(m, 0, { x: 5 });
    expect(canRedo(m)).toBe(false);
  });

  it("undo after a rename, recolour, turn or resize does not bring the old values back", () => {
    let m = model([rect(0)]);
    m = updateElement(m, 0, { x: 1 });
    m = setTemplateName(m, "New name");
    m = setTemplateColor(m, "#ff0000");
    m = setTemplateRotation(m, 30);
    m = setCanvasSize(m, 300, 100);
    expect(canUndo(m)).toBe(true);
    expect(m.undoStack.length).toBe(1);
    m = undo(m);
    expect(xs(m)).toEqual([0]);
    expect(m.template.name).toBe("New name");
    expect(m.template.color).toBe("#ff0000");
    expect(m.template.rotation).toBe(30);
    expect([m.canvasWidth, m.canvasHeight]).toEqual([300, 100]);
  });

  it("history entries are deep copies: later edits do not reach them", () => {
    let m = model([{ type: "path", d: "M0 0L1 1" }]);
    m = updateElement(m, 0, { d: "M5 5" });
    const snapshot = m.undoStack[0];
    (m.elements[0] as { d: string }).d = "mutated";
    expect((snapshot[0] as { d: string }).d).toBe("M0 0L1 1");
    m = undo(m);
    expect((m.elements[0] as { d: string }).d).toBe("M0 0L1 1");
  });
});
