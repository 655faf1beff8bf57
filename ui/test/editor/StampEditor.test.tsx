import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EditorCanvasProps } from "../../src/editor/EditorCanvas";
import type { StampTemplate } from "../../src/editor/types";

// The canvas draws with the scene library, which needs a real canvas; here it only records its inputs.
const canvasProps: { current: EditorCanvasProps | null } = { current: null };
vi.mock("../../src/editor/EditorCanvas", () => ({
  EditorCanvas: (p: EditorCanvasProps) => {
    canvasProps.current = p;
    return <div data-testid="canvas-stub" />;
  },
}));

const { StampEditor } = await import("../../src/editor/StampEditor");

const base: StampTemplate = {
  id: "approved",
  name: "Approved",
  color: "#22aa44",
  fields: [{ key: "date", label: "Date", field_type: "date", default_value: "" }],
  width: 200,
  height: 80,
  rotation: 0,
  elements: [{ type: "rect", x: 0, y: 0, w: 200, h: 80, stroke: "#22aa44" }],
};

function open(template: StampTemplate = base, extra: Record<string, unknown> = {}) {
  const onSave = vi.fn();
  const onClose = vi.fn();
  render(<StampEditor template={template} onSave={onSave} onClose={onClose} {...extra} />);
  return { onSave, onClose };
}

function type(testId: string, value: string) {
  fireEvent.change(screen.getByTestId(testId), { target: { value } });
}

const saved = (onSave: ReturnType<typeof vi.fn>) => onSave.mock.calls[onSave.mock.calls.length - 1][0] as StampTemplate;

beforeEach(() => {
  canvasProps.current = null;
});

describe("StampEditor", () => {
  it("opens with the template's name in the heading and its layers", () => {
    open();
    expect(screen.getByText("Edit Stamp: Approved")).toBeTruthy();
    expect(screen.getByTestId("layer-0").textContent).toContain("rect");
    expect(screen.getByText("Select an element to edit its properties")).toBeTruthy();
    expect(canvasProps.current).toMatchObject({ canvasWidth: 200, canvasHeight: 80, zoom: 3, templateRotation: 0, selectedIndex: null });
  });

  it("a template without elements opens on its generated drawing", () => {
    open({ id: "bare", name: "Bare", color: "#5533cc", fields: [] });
    expect(screen.getByTestId("layer-0").textContent).toContain("rect");
    // the name is one of its layers (after the frame, however many shapes the frame takes)
    expect(screen.getAllByTestId(/^layer-\d+$/).map((l) => l.textContent).some((t) => t?.includes("Bare"))).toBe(true);
    expect(canvasProps.current?.canvasHeight).toBe(40);
  });

  it("adds a rectangle and a text through the toolbar, edits them through the inputs and saves", () => {
    const { onSave } = open();
    fireEvent.click(screen.getByTestId("add-rect"));
    expect(screen.getByText("RECT")).toBeTruthy();
    expect((screen.getByTestId("prop-w") as HTMLInputElement).value).toBe("50");
    type("prop-x", "20");
    type("prop-fill", "#FF0000");
    fireEvent.click(screen.getByTestId("add-text"));
    type("prop-content", "Date: {{date}}");
    type("prop-fontSize", "abc"); // not a number: the size stays
    fireEvent.change(screen.getByTestId("prop-align"), { target: { value: "center" } });
    fireEvent.click(screen.getByTestId("editor-save"));
    const t = saved(onSave);
    expect(t.elements).toEqual([
      base.elements![0],
      { type: "rect", x: 20, y: 10, w: 50, h: 32, fill: "#ff0000", stroke: "#333333", strokeWidth: 1 },
      { type: "text", x: 10, y: 10, content: "Date: {{date}}", fontSize: 14, fontFamily: "Helvetica", color: "#000000", align: "center" },
    ]);
    expect(t.fields).toEqual(base.fields);
    expect(screen.getByTestId("layer-2").textContent).toContain("Date: {{date}}");
  });

  it("shows every input of each kind with its test id", () => {
    open({ ...base, elements: [] });
    const cases: [string, string[]][] = [
      ["add-rect", ["x", "y", "w", "h", "fill", "stroke", "strokeWidth", "cornerRadius"]],
      ["add-text", ["x", "y", "content", "fontSize", "fontFamily", "color", "align"]],
      ["add-line", ["x1", "y1", "x2", "y2", "stroke", "strokeWidth"]],
      ["add-ellipse", ["cx", "cy", "rx", "ry", "fill", "stroke", "strokeWidth"]],
    ];
    for (const [button, props] of cases) {
      fireEvent.click(screen.getByTestId(button));
      const ids = Array.from(document.querySelectorAll("[data-testid^='prop-']")).map((e) => e.getAttribute("data-testid"));
      expect(ids).toEqual([...props, "opacity", "rotation"].map((p) => "prop-" + p));
    }
    expect((screen.getByTestId("prop-strokeWidth") as HTMLInputElement).step).toBe("0.5");
    expect((screen.getByTestId("prop-opacity") as HTMLInputElement).step).toBe("0.1");
  });

  it("the font and align choices show Helvetica and Left when unset; colours show #000000", () => {
    open({ ...base, elements: [{ type: "text", x: 0, y: 0, content: "a" }] });
    fireEvent.click(screen.getByTestId("layer-0"));
    expect((screen.getByTestId("prop-fontFamily") as HTMLSelectElement).value).toBe("Helvetica");
    expect((screen.getByTestId("prop-align") as HTMLSelectElement).value).toBe("left");
    expect((screen.getByTestId("prop-color") as HTMLInputElement).value).toBe("#000000");
    expect((screen.getByTestId("prop-fontSize") as HTMLInputElement).value).toBe("");
    const fonts = Array.from((screen.getByTestId("prop-fontFamily") as HTMLSelectElement).options).map((o) => o.value);
    expect(fonts).toEqual(["Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Courier", "Courier-Bold", "Times-Roman", "Times-Bold"]);
  });

  it("typing into an input is one undo step; undo clears the selection; rename is not undone", () => {
    const { onSave } = open();
    fireEvent.click(screen.getByTestId("layer-0"));
    type("prop-x", "1");
    type("prop-x", "12");
    type("template-name", "Renamed");
    fireEvent.click(screen.getByLabelText("Undo"));
    expect(screen.getByText("Select an element to edit its properties")).toBeTruthy();
    expect((screen.getByLabelText("Undo") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave)).toMatchObject({ name: "Renamed", elements: [{ x: 0 }] });
    fireEvent.click(screen.getByLabelText("Redo"));
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave)).toMatchObject({ elements: [{ x: 12 }] });
    expect((screen.getByLabelText("Redo") as HTMLButtonElement).disabled).toBe(true);
  });

  it("move back / forward / delete from the property header", () => {
    const { onSave } = open({ ...base, elements: [{ type: "rect", x: 1, y: 0, w: 1, h: 1 }, { type: "rect", x: 2, y: 0, w: 1, h: 1 }] });
    fireEvent.click(screen.getByTestId("layer-1"));
    fireEvent.click(screen.getByLabelText("Move forward")); // the last: nothing
    fireEvent.click(screen.getByLabelText("Move back"));
    expect(screen.getByTestId("layer-0").className).toContain("selected");
    fireEvent.click(screen.getByLabelText("Delete"));
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).elements).toEqual([{ type: "rect", x: 1, y: 0, w: 1, h: 1 }]);
  });

  it("canvas size: a width or height that is emptied, not a number or not above 0 keeps the previous one", () => {
    const { onSave } = open();
    type("template-width", "300");
    type("template-height", "0");
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave)).toMatchObject({ width: 300, height: 80 });
    type("template-width", "");
    type("template-height", "abc");
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave)).toMatchObject({ width: 300, height: 80 });
  });

  it("the rotation preview appears with a rotation and turns the canvas", () => {
    open();
    expect(screen.queryByTestId("preview-rotation")).toBeNull();
    type("template-rotation", "15");
    const box = screen.getByTestId("preview-rotation");
    expect(box.parentElement!.textContent).toBe("Preview Rotation (15°)");
    fireEvent.click(box);
    expect(canvasProps.current?.templateRotation).toBe(15);
  });

  it("the zoom slider shows its percentage", () => {
    open();
    expect(screen.getByText("Zoom: 300%")).toBeTruthy();
    type("editor-zoom", "1.5");
    expect(screen.getByText("Zoom: 150%")).toBeTruthy();
    expect(canvasProps.current?.zoom).toBe(1.5);
  });

  it("the canvas writes back through updateElement and selects through onSelect", () => {
    const { onSave } = open();
    act(() => canvasProps.current!.onSelect(0));
    expect(screen.getByText("RECT")).toBeTruthy();
    act(() => canvasProps.current!.onUpdateElement(0, { x: 7, y: 9 }));
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).elements![0]).toMatchObject({ x: 7, y: 9 });
  });

  it("Cancel after an edit asks, and discarding closes without saving", () => {
    const { onSave, onClose } = open();
    fireEvent.click(screen.getByTestId("add-rect"));
    fireEvent.click(screen.getByTestId("editor-cancel"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("editor-discard"));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });

  it("publishes the add-element hook only while open", () => {
    const view = render(<StampEditor template={base} onSave={() => {}} onClose={() => {}} />);
    expect(typeof window.__STAMP_EDITOR_ADD_ELEMENT__).toBe("function");
    act(() => window.__STAMP_EDITOR_ADD_ELEMENT__!({ type: "ellipse", cx: 1, cy: 1, rx: 1, ry: 1 }));
    expect(screen.getByTestId("layer-1").textContent).toContain("ellipse");
    view.unmount();
    expect(window.__STAMP_EDITOR_ADD_ELEMENT__).toBeUndefined();
  });
});

describe("StampEditor image import", () => {
  it("adds the fitted picture", async () => {
    const invoke = vi.fn(async () => "data:image/png;base64,AAAA");
    const decodeSize = vi.fn(async () => ({ width: 1000, height: 500 }));
    const { onSave } = open(base, { invoke, decodeSize });
    await act(async () => fireEvent.click(screen.getByTestId("add-image")));
    expect(invoke).toHaveBeenCalledWith("import_image_as_base64", {});
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).elements![1]).toEqual({ type: "image", x: 36, y: 8, w: 128, h: 64, src: "data:image/png;base64,AAAA" });
  });

  it("a cancelled dialog adds nothing and says nothing", async () => {
    const alert = vi.fn();
    open(base, { invoke: vi.fn(async () => null), alert });
    await act(async () => fireEvent.click(screen.getByTestId("add-image")));
    expect(screen.queryByTestId("layer-1")).toBeNull();
    expect(alert).not.toHaveBeenCalled();
  });

  it("a failing command leaves the elements unchanged and alerts its text", async () => {
    const alert = vi.fn();
    const invoke = vi.fn(async () => {
      throw new Error("Image too large (max 500KB)");
    });
    open(base, { invoke, alert });
    await act(async () => fireEvent.click(screen.getByTestId("add-image")));
    expect(alert).toHaveBeenCalledWith("Image too large (max 500KB)");
    expect(screen.queryByTestId("layer-1")).toBeNull();
  });
});

describe("StampEditor: fields", () => {
  const plain: StampTemplate = { ...base, fields: [], elements: [{ type: "text", x: 10, y: 10, content: "Checked" }] };

  it("a placeholder typed into a text appears as a field and is saved with the template", () => {
    const { onSave } = open(plain);
    expect(screen.queryByTestId("field-row-inspector")).toBeNull();
    fireEvent.click(screen.getByTestId("layer-0"));
    type("prop-content", "Checked by {{inspector}}");
    expect(screen.getByTestId("field-row-inspector")).toBeTruthy();
    expect((screen.getByTestId("field-label-inspector") as HTMLInputElement).value).toBe("Inspector");
    type("field-label-inspector", "Inspector name");
    type("field-default-inspector", "J. Doe");
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).fields).toEqual([{ key: "inspector", label: "Inspector name", field_type: "text", default_value: "J. Doe" }]);
  });

  it("a new field is added and inserted into the selected text; a date field starts at today", () => {
    const { onSave } = open(plain);
    fireEvent.click(screen.getByTestId("layer-0"));
    type("field-new-key", "checked_date");
    fireEvent.click(screen.getByTestId("field-add"));
    expect((screen.getByTestId("prop-content") as HTMLInputElement).value).toBe("Checked {{checked_date}}");
    expect((screen.getByTestId("field-today-checked_date") as HTMLInputElement).checked).toBe(true);
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).fields).toEqual([{ key: "checked_date", label: "Checked date", field_type: "date", default_value: "today" }]);
  });

  it("an unused field can be removed; a used one cannot", () => {
    const { onSave } = open({ ...base, elements: [{ type: "text", x: 0, y: 0, content: "{{by}}" }] });
    expect(screen.queryByTestId("field-remove-by")).toBeNull();
    fireEvent.click(screen.getByTestId("field-remove-date"));
    expect(screen.queryByTestId("field-row-date")).toBeNull();
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).fields.map((f) => f.key)).toEqual(["by"]);
  });
});

describe("StampEditor: behaviour", () => {
  const undoCount = () => {
    let n = 0;
    while (!(screen.getByTestId("editor-undo") as HTMLButtonElement).disabled) {
      fireEvent.click(screen.getByTestId("editor-undo"));
      n++;
    }
    return n;
  };

  it("typing into one number input is one undo step; leaving it starts the next", () => {
    open({ ...base, elements: [{ type: "rect", x: 0, y: 0, w: 10, h: 10 }] });
    fireEvent.click(screen.getByTestId("layer-0"));
    for (const t of ["2", "24", "24.", "24.5"]) type("prop-x", t);
    fireEvent.blur(screen.getByTestId("prop-x"));
    for (const t of ["1", "12"]) type("prop-y", t);
    type("prop-x", "3");
    expect(undoCount()).toBe(3);
  });

  it.each<[string, string, number]>([
    ["an emptied field keeps the previous value", "", 10],
    ["a font size of 0 is refused", "0", 10],
    ["a negative font size is refused", "-4", 10],
    ["a font size above 0 is taken", "7.5", 7.5],
  ])("%s", (_, text, size) => {
    const { onSave } = open({ ...base, elements: [{ type: "text", x: 0, y: 0, content: "a", fontSize: 10 }] });
    fireEvent.click(screen.getByTestId("layer-0"));
    type("prop-fontSize", text);
    expect(screen.getByTestId("prop-fontSize").getAttribute("aria-invalid")).toBe(text === "0" || text === "-4" ? "true" : null);
    fireEvent.click(screen.getByTestId("editor-save"));
    expect((saved(onSave).elements![0] as { fontSize: number }).fontSize).toBe(size);
  });

  it("numbers show rounded; leaving the input shows the stored value again", () => {
    open({ ...base, elements: [{ type: "rect", x: 24.675674, y: 0, w: 10, h: 10 }] });
    fireEvent.click(screen.getByTestId("layer-0"));
    expect((screen.getByTestId("prop-x") as HTMLInputElement).value).toBe("24.68");
    type("prop-w", "");
    fireEvent.blur(screen.getByTestId("prop-w"));
    expect((screen.getByTestId("prop-w") as HTMLInputElement).value).toBe("10");
  });

  it("a fill can be cleared to none; an unfilled shape shows an empty swatch", () => {
    const { onSave } = open({ ...base, elements: [{ type: "rect", x: 0, y: 0, w: 10, h: 10, fill: "#ff0000" }] });
    fireEvent.click(screen.getByTestId("layer-0"));
    const swatch = () => screen.getByTestId("prop-fill").parentElement!;
    expect(swatch().classList.contains("unset")).toBe(false);
    expect(screen.getByTestId("prop-stroke").parentElement!.classList.contains("unset")).toBe(true);
    fireEvent.click(screen.getByTestId("clear-prop-fill"));
    expect(swatch().classList.contains("unset")).toBe(true);
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave).elements![0]).toMatchObject({ fill: "none" });
  });

  it("Cancel without changes closes at once; with changes it asks first", () => {
    const { onClose } = open();
    fireEvent.click(screen.getByTestId("editor-cancel"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Cancel with unsaved changes asks: Keep Editing stays, Discard closes", () => {
    const { onClose } = open();
    type("template-name", "Renamed");
    fireEvent.click(screen.getByTestId("editor-cancel"));
    expect(screen.getByTestId("editor-discard-question")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("editor-keep-editing"));
    expect(screen.queryByTestId("editor-discard-question")).toBeNull();
    expect(screen.getByText("Edit Stamp: Renamed")).toBeTruthy();
    fireEvent.click(screen.getByTestId("editor-cancel"));
    fireEvent.click(screen.getByTestId("editor-discard"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["checked (the default): the frame follows the new mark colour", false, "#1a80cc"],
    ["unchecked: only the mark colour changes", true, "#22aa44"],
  ])("Mark Color with the recolour box %s", (_name, untick, stroke) => {
    const { onSave } = open();
    const box = screen.getByTestId("template-recolour") as HTMLInputElement;
    expect(box.checked).toBe(true);
    expect(box.parentElement?.textContent).toBe("Also recolour 1 element");
    if (untick) fireEvent.click(box);
    type("template-color", "#1A80CC");
    fireEvent.click(screen.getByTestId("editor-save"));
    expect(saved(onSave)).toMatchObject({ color: "#1a80cc", elements: [{ stroke }] });
  });

  it("the recolour box shows only while some element is in the mark colour", () => {
    open({ ...base, elements: [{ type: "rect", x: 0, y: 0, w: 10, h: 10, stroke: "#000000" }] });
    expect(screen.queryByTestId("template-recolour")).toBeNull();
  });
});
