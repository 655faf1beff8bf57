import { describe, expect, it } from "vitest";
import type { StampTemplate } from "../../src/ipc/records";
import { defaultElements, defaultStampHeight, normalizeTemplate } from "../../src/preview/defaults";

const field = (key: string, label: string) => ({ key, label, field_type: "text", default_value: "" });

describe("defaultStampHeight", () => {
  it.each([
    [0, 40],
    [1, 64],
    [2, 82],
    [3, 100],
  ])("%i fields give %i", (n, want) => {
    expect(defaultStampHeight(Array.from({ length: n }, (_, i) => field(`k${i}`, `L${i}`)))).toBe(want);
  });
});

describe("defaultElements", () => {
  it("draws a see-through tint, a border and a centred name for a template without fields", () => {
    const t: StampTemplate = { id: "a", name: "Paid", fields: [], color: "#5533cc", width: 200 };
    expect(defaultElements(t)).toEqual([
      { type: "rect", x: 0, y: 0, w: 200, h: 40, fill: "#ccc2f0", opacity: 0.35 },
      { type: "rect", x: 0, y: 0, w: 200, h: 40, stroke: "#5533cc", strokeWidth: 2.5 },
      {
        type: "text",
        x: 100,
        y: 12,
        content: "Paid",
        fontSize: 22,
        fontFamily: "Helvetica-Bold",
        color: "#331f7a",
        align: "center",
      },
    ]);
  });

  it("lists one line per field under a title", () => {
    const t: StampTemplate = {
      id: "b",
      name: "Approved",
      fields: [field("date", "Date"), field("by", "By")],
      color: "",
    };
    const elements = defaultElements(t);
    expect(elements[1]).toMatchObject({ type: "rect", w: 200, h: 82, stroke: "#5533cc" });
    expect(elements[2]).toEqual({
      type: "text",
      x: 10,
      y: 14,
      content: "Approved",
      fontSize: 16,
      fontFamily: "Helvetica-Bold",
      color: "#331f7a",
    });
    expect(elements.slice(3)).toEqual([
      { type: "text", x: 10, y: 34, content: "Date: {{date}}", fontSize: 9, fontFamily: "Helvetica", color: "#331f7a" },
      { type: "text", x: 10, y: 52, content: "By: {{by}}", fontSize: 9, fontFamily: "Helvetica", color: "#331f7a" },
    ]);
  });

  it("treats a width or height of 0 as absent", () => {
    const t: StampTemplate = { id: "c", name: "X", fields: [], color: "#000000", width: 0, height: 0 };
    expect(defaultElements(t)[0]).toMatchObject({ w: 200, h: 40 });
  });
});

describe("normalizeTemplate", () => {
  it("returns a template with elements unchanged", () => {
    const t: StampTemplate = {
      id: "d",
      name: "D",
      fields: [],
      color: "#000000",
      elements: [{ type: "line", x1: 0, y1: 0, x2: 1, y2: 1 }],
    };
    expect(normalizeTemplate(t)).toBe(t);
  });

  it.each([[null], [undefined], [[]]])("completes a template whose elements are %j", (elements) => {
    const t = { id: "e", name: "E", fields: [field("a", "A")], color: "#5533cc", elements } as StampTemplate;
    const n = normalizeTemplate(t);
    expect(n.width).toBe(200);
    expect(n.height).toBe(64);
    expect(n.elements).toHaveLength(4);
    expect(t.elements).toBe(elements);
  });
});
