import { describe, expect, it } from "vitest";
import { makePlacedStamp } from "../../src/frame/placedStamps";
import { frameReducer, initialFrameState, planOpen, type FrameState } from "../../src/frame/state";
import type { DocumentInfo, StampTemplate } from "../../src/ipc/records";

const doc = (path: string, pages = 2, signed = false): DocumentInfo => ({
  path,
  page_count: pages,
  pages: Array.from({ length: pages }, (_, index) => ({ index, width: 612, height: 792 })),
  has_digital_signatures: signed,
});
const plain: StampTemplate = { id: "p", name: "Paid", fields: [], color: "#000000", width: 200, height: 40 };
const withField: StampTemplate = {
  id: "a",
  name: "Approved",
  fields: [{ key: "by", label: "By", field_type: "text", default_value: "" }],
  color: "#000000",
};

const opened = (extra: Partial<FrameState> = {}): FrameState => ({
  ...frameReducer(initialFrameState, { type: "loadDocument", doc: doc("/a.pdf") }),
  ...extra,
});

describe("frame state", () => {
  it("a second document load resets page and stamps but keeps the zoom", () => {
    const s = opened({
      currentPage: 1,
      zoom: 2,
      placedStamps: [makePlacedStamp(plain, {}, 0, 0, 1, "s")],
    });
    const next = frameReducer(s, { type: "loadDocument", doc: doc("/b.pdf") });
    expect(next).toMatchObject({ currentPage: 0, zoom: 2, placedStamps: [] });
    expect(next.doc?.path).toBe("/b.pdf");
  });

  it("a click with a template armed asks for values at the middle of the lower edge", () => {
    const s = opened({ armedStamp: plain });
    const next = frameReducer(s, { type: "pageClick", x: 306, y: 396, pageIndex: 0 });
    expect(next.pendingPlacement).toEqual({ template: plain, x: 206, y: 396, pageIndex: 0 });
  });

  it("a click without an armed template does nothing", () => {
    const s = opened();
    expect(frameReducer(s, { type: "pageClick", x: 1, y: 1, pageIndex: 0 })).toBe(s);
  });

  it("submitting places the stamp and disarms; cancelling only disarms", () => {
    const s = opened({ armedStamp: withField, pendingPlacement: { template: withField, x: 5, y: 6, pageIndex: 1 } });
    const placed = frameReducer(s, { type: "fieldValuesSubmitted", values: { by: "Ann" }, id: "n" });
    expect(placed.placedStamps).toHaveLength(1);
    expect(placed.placedStamps[0]).toMatchObject({ id: "n", x: 5, y: 6, page_index: 1, fields: { by: "Ann" } });
    expect(placed.armedStamp).toBeNull();
    expect(placed.pendingPlacement).toBeNull();
    const cancelled = frameReducer(s, { type: "fieldValuesCancelled" });
    expect(cancelled).toMatchObject({ placedStamps: [], armedStamp: null, pendingPlacement: null });
  });

  it("moves and deletes stamps by id", () => {
    const s = opened({
      placedStamps: [makePlacedStamp(plain, {}, 0, 0, 0, "a"), makePlacedStamp(plain, {}, 1, 1, 0, "b")],
    });
    const moved = frameReducer(s, { type: "moveStamp", id: "b", x: 9, y: 8 });
    expect(moved.placedStamps.map((p) => [p.id, p.x, p.y])).toEqual([
      ["a", 0, 0],
      ["b", 9, 8],
    ]);
    expect(frameReducer(moved, { type: "deleteStamp", id: "a" }).placedStamps.map((p) => p.id)).toEqual(["b"]);
  });

  it("a signed document waits; Cancel keeps the open document and its stamps", () => {
    const s = opened({ currentPage: 1, placedStamps: [makePlacedStamp(plain, {}, 0, 0, 1, "a")] });
    const waiting = frameReducer(s, { type: "signedDocument", doc: doc("/signed.pdf", 1, true) });
    const cancelled = frameReducer(waiting, { type: "signedAnswer", proceed: false });
    expect(cancelled).toMatchObject({ signedDocPending: null, currentPage: 1 });
    expect(cancelled.doc?.path).toBe("/a.pdf");
    expect(cancelled.placedStamps).toHaveLength(1);
    const continued = frameReducer(waiting, { type: "signedAnswer", proceed: true });
    expect(continued.doc?.path).toBe("/signed.pdf");
    expect(continued).toMatchObject({ signedDocPending: null, currentPage: 0, placedStamps: [] });
  });

  describe("palette drop", () => {
    const dragging = (template: StampTemplate, overPage: boolean, extra: Partial<FrameState> = {}) => {
      let s = opened({ zoom: 1, armedStamp: template, ...extra });
      s = frameReducer(s, { type: "paletteDragStart", template, x: 900, y: 100 });
      return frameReducer(s, { type: "paletteDragMove", x: 400, y: 300, overPage });
    };

    it("places a template without fields at once", () => {
      const s = frameReducer(dragging(plain, true), { type: "paletteDragEnd", drop: { px: 306, py: 396 }, id: "d" });
      expect(s.placedStamps).toHaveLength(1);
      expect(s.placedStamps[0]).toMatchObject({ id: "d", x: 206, y: 396, page_index: 0, fields: {} });
      expect(s).toMatchObject({ paletteDrag: null, pendingPlacement: null, armedStamp: null });
    });

    it("asks for the values of a template with fields", () => {
      const s = frameReducer(dragging(withField, true, { currentPage: 1 }), {
        type: "paletteDragEnd",
        drop: { px: 306, py: 396 },
        id: "d",
      });
      expect(s.pendingPlacement).toEqual({ template: withField, x: 206, y: 396, pageIndex: 1 });
      expect(s.placedStamps).toHaveLength(0);
    });

    it("places nothing outside the page and keeps the armed template", () => {
      const s = frameReducer(dragging(plain, false), { type: "paletteDragEnd", drop: { px: 1, py: 1 }, id: "d" });
      expect(s).toMatchObject({ paletteDrag: null, placedStamps: [], armedStamp: plain });
    });

    it("places nothing without a page container or page entry", () => {
      const noContainer = frameReducer(dragging(plain, true), { type: "paletteDragEnd", drop: null, id: "d" });
      expect(noContainer.placedStamps).toHaveLength(0);
      const noPage = frameReducer(dragging(plain, true, { currentPage: 7 }), {
        type: "paletteDragEnd",
        drop: { px: 1, py: 1 },
        id: "d",
      });
      expect(noPage.placedStamps).toHaveLength(0);
    });
  });

  it.each([
    [null, "nothing"],
    [doc("/s.pdf", 1, true), "warn"],
    [doc("/u.pdf", 1, false), "load"],
  ])("open result %#: %s", (result, kind) => {
    expect(planOpen(result).kind).toBe(kind);
  });
});
