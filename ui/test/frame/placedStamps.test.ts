import { describe, expect, it } from "vitest";
import { makePlacedStamp, newStampId, templateOfStamp, toSaveStamp } from "../../src/frame/placedStamps";
import type { StampTemplate } from "../../src/ipc/records";

const approved: StampTemplate = {
  id: "approved",
  name: "Approved",
  fields: [{ key: "by", label: "By", field_type: "text", default_value: "" }],
  color: "#22aa44",
};

describe("placed stamps", () => {
  it("takes size and drawing from the normalised template", () => {
    const s = makePlacedStamp(approved, { by: "Ann" }, 10, 20, 2, "id-1");
    expect(s).toMatchObject({
      id: "id-1",
      template_id: "approved",
      template_name: "Approved",
      page_index: 2,
      x: 10,
      y: 20,
      width: 200,
      height: 64,
      fields: { by: "Ann" },
      color: "#22aa44",
      rotation: 0,
    });
    expect(s.elements).toHaveLength(4);
  });

  it.each([
    [0, null],
    [undefined, null],
    [15, 15],
    [-30, -30],
  ])("a template rotation of %j is sent as %j", (rotation, sent) => {
    const s = makePlacedStamp({ ...approved, rotation }, {}, 0, 0, 0, "x");
    expect(toSaveStamp(s).rotation).toBe(sent);
  });

  it("drops the id and keeps every other key", () => {
    const s = makePlacedStamp({ ...approved, width: 120, height: 50, rotation: 15 }, { by: "B" }, 1, 2, 3, "x");
    const saved = toSaveStamp(s);
    expect(Object.keys(saved)).toEqual([
      "template_id",
      "template_name",
      "page_index",
      "x",
      "y",
      "width",
      "height",
      "fields",
      "color",
      "elements",
      "rotation",
    ]);
    expect(saved).toMatchObject({ page_index: 3, x: 1, y: 2, width: 120, height: 50, fields: { by: "B" }, rotation: 15 });
    expect("id" in saved).toBe(false);
  });

  it("makes version-4 UUIDs", () => {
    const ids = new Set(Array.from({ length: 50 }, newStampId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("rebuilds a template from a stamp without a drawing", () => {
    const s = { ...makePlacedStamp(approved, { by: "x", date: "y" }, 0, 0, 0, "i"), elements: [] };
    expect(templateOfStamp(s)).toEqual({
      id: "approved",
      name: "Approved",
      fields: [
        { key: "by", label: "by", field_type: "text", default_value: "" },
        { key: "date", label: "date", field_type: "text", default_value: "" },
      ],
      color: "#22aa44",
      width: 200,
      height: 64,
    });
  });
});
