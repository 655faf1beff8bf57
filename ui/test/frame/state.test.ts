import { describe, expect, it } from "vitest";
import { makePlacedStamp } from "../../src/frame/placedStamps";
import {
  frameReducer,
  initialFrameState,
  isDirty,
  planOpen,
  redoAvailable,
  undoAvailable,
  type FrameState,
} from "../../src/frame/state";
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
  it("a second document load resets page and stamps and opens at the default zoom in the same update", () => {
    const s = frameReducer(
      opened({
        currentPage: 1,
        zoom: 2,
        placedStamps: [makePlacedStamp(plain, {}, 0, 0, 1, "s")],
      }),
      { type: "setDefaultZoom", zoom: 1.5 },
    );
    expect(s.zoom).toBe(2); // the setting alone leaves the open document's zoom alone
    const next = frameReducer(s, { type: "loadDocument", doc: doc("/b.pdf") });
    expect(next).toMatchObject({ currentPage: 0, zoom: 1.5, placedStamps: [] });
    expect(next.doc?.path).toBe("/b.pdf");
    // A signed document the user agrees to open, too.
    const warned = frameReducer(frameReducer(s, { type: "signedDocument", doc: doc("/c.pdf", 2, true) }), {
      type: "signedAnswer",
      proceed: true,
    });
    expect(warned).toMatchObject({ zoom: 1.5, currentPage: 0 });
    expect(warned.doc?.path).toBe("/c.pdf");
  });

  it("a click with a template armed asks for values at the middle of the lower edge", () => {
    const s = opened({ armedStamp: withField });
    const next = frameReducer(s, { type: "pageClick", x: 306, y: 396, pageIndex: 0 });
    expect(next.pendingPlacement).toEqual({ template: withField, x: 206, y: 396, pageIndex: 0 });
  });

  it("a click with a template without fields armed places it at once", () => {
    const s = opened({ armedStamp: plain });
    const next = frameReducer(s, { type: "pageClick", x: 306, y: 396, pageIndex: 0, id: "c" });
    expect(next.pendingPlacement).toBeNull();
    expect(next.placedStamps).toEqual([expect.objectContaining({ id: "c", x: 206, y: 396, fields: {} })]);
    expect(next).toMatchObject({ armedStamp: null, selectedStampId: "c" });
  });

  it("a click near the top edge places the whole stamp on the page", () => {
    const s = opened({ armedStamp: withField });
    const next = frameReducer(s, { type: "pageClick", x: 5, y: 790, pageIndex: 0 });
    // 200 wide and 64 high (the generated size for one field): moved right to x 0 and down to 792 − 64.
    expect(next.pendingPlacement).toMatchObject({ x: 0, y: 728 });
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

  it("a signed document waits; Cancel opens it for viewing only, Continue for stamping", () => {
    const s = opened({ currentPage: 1, placedStamps: [makePlacedStamp(plain, {}, 0, 0, 1, "a")] });
    const waiting = frameReducer(s, { type: "signedDocument", doc: doc("/signed.pdf", 1, true) });
    expect(waiting.doc?.path).toBe("/a.pdf");
    const cancelled = frameReducer(waiting, { type: "signedAnswer", proceed: false });
    expect(cancelled).toMatchObject({ signedDocPending: null, currentPage: 0, placedStamps: [], readOnly: true });
    expect(cancelled.doc?.path).toBe("/signed.pdf");
    const armed = frameReducer(frameReducer(cancelled, { type: "arm", template: plain }), {
      type: "pageClick",
      x: 300,
      y: 300,
      pageIndex: 0,
    });
    expect(armed.placedStamps).toHaveLength(0);
    const continued = frameReducer(waiting, { type: "signedAnswer", proceed: true });
    expect(continued.doc?.path).toBe("/signed.pdf");
    expect(continued).toMatchObject({ signedDocPending: null, currentPage: 0, placedStamps: [], readOnly: false });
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
    [{ ...doc("/c.pdf", 1, true), stamps_break_certification: true }, "warn"],
    [doc("/s.pdf", 1, true), "load"],
    [doc("/u.pdf", 1, false), "load"],
  ])("open result %#: %s", (result, kind) => {
    expect(planOpen(result).kind).toBe(kind);
  });
});

describe("undo, redo and unsaved changes", () => {
  type Act = Parameters<typeof frameReducer>[1];
  const place = (id: string, x = 100): Act => ({
    type: "addPlacedStamp",
    template: plain,
    values: {},
    x,
    y: 100,
    pageIndex: 0,
    id,
  });
  const run = (actions: Act[], from: FrameState = opened()) => actions.reduce(frameReducer, from);
  const ids = (s: FrameState) => s.placedStamps.map((p) => `${p.id}@${p.x},${p.y}`);

  it.each<[string, Act[], string[], boolean, boolean, boolean]>([
    // name, actions, stamps after, dirty, can undo, can redo
    ["freshly opened", [], [], false, false, false],
    ["two placed", [place("a"), place("b")], ["a@100,100", "b@100,100"], true, true, false],
    ["two placed, one undone", [place("a"), place("b"), { type: "undo" }], ["a@100,100"], true, true, true],
    ["all undone is clean again", [place("a"), { type: "undo" }], [], false, false, true],
    ["undone and redone", [place("a"), place("b"), { type: "undo" }, { type: "redo" }], ["a@100,100", "b@100,100"], true, true, false],
    [
      "a drag's moves are one step",
      [
        place("a"),
        { type: "moveStamp", id: "a", x: 110, y: 100, gesture: "g" },
        { type: "moveStamp", id: "a", x: 120, y: 90, gesture: "g" },
        { type: "undo" },
      ],
      ["a@100,100"],
      true,
      true,
      true,
    ],
    ["a move stops at the page's edge", [place("a"), { type: "moveStamp", id: "a", x: 500, y: -20, gesture: "g" }], ["a@412,0"], true, true, false],
    ["deleting is undone", [place("a"), { type: "deleteStamp", id: "a" }, { type: "undo" }], ["a@100,100"], true, true, true],
    ["nudge by one point", [place("a"), { type: "nudgeStamp", id: "a", dx: 1, dy: -10 }], ["a@101,90"], true, true, false],
    ["a nudge against the edge is no step", [place("a", 412), { type: "nudgeStamp", id: "a", dx: 10, dy: 0 }], ["a@412,100"], true, true, false],
  ])("%s", (_name, actions, stamps, dirty, undoable, redoable) => {
    const s = run(actions);
    expect(ids(s)).toEqual(stamps);
    expect(isDirty(s)).toBe(dirty);
    expect(undoAvailable(s)).toBe(undoable);
    expect(redoAvailable(s)).toBe(redoable);
  });

  it("saving makes the document clean; undoing past the save makes it unsaved again", () => {
    const placed = run([place("a"), place("b")]);
    const saved = frameReducer(placed, { type: "saved", stamps: placed.placedStamps, path: "/out.pdf" });
    expect(isDirty(saved)).toBe(false);
    expect(saved.savedPath).toBe("/out.pdf");
    const undone = frameReducer(saved, { type: "undo" });
    expect(isDirty(undone)).toBe(true);
    expect(isDirty(frameReducer(undone, { type: "redo" }))).toBe(false);
  });

  it("a new document starts with no history and no saved path", () => {
    const placed = run([place("a"), { type: "saved", stamps: [], path: "/out.pdf" }]);
    const next = frameReducer(placed, { type: "loadDocument", doc: doc("/b.pdf") });
    expect(next).toMatchObject({ savedPath: null, readOnly: false, placedStamps: [] });
    expect(undoAvailable(next) || redoAvailable(next) || isDirty(next)).toBe(false);
  });

  it("refilling opens the stamp's values and replaces them as one step", () => {
    const s = run([
      { type: "setStamps", stamps: [withField] },
      { type: "addPlacedStamp", template: withField, values: { by: "Ann" }, x: 10, y: 20, pageIndex: 0, id: "a" },
      { type: "refillStamp", id: "a" },
    ]);
    expect(s.pendingPlacement).toMatchObject({ template: withField, stampId: "a", values: { by: "Ann" } });
    const refilled = frameReducer(s, { type: "fieldValuesSubmitted", values: { by: "Bob" }, id: "unused" });
    expect(refilled.placedStamps).toEqual([expect.objectContaining({ id: "a", x: 10, y: 20, fields: { by: "Bob" } })]);
    expect(frameReducer(refilled, { type: "undo" }).placedStamps[0].fields).toEqual({ by: "Ann" });
  });

  it("the selection goes with the stamp", () => {
    const s = run([place("a"), { type: "selectStamp", id: "a" }, { type: "deleteStamp", id: "a" }]);
    expect(s.selectedStampId).toBeNull();
  });
});

describe("placing from the keyboard", () => {
  it.each([
    // template, expected x, y (the stamp's middle on the page's middle)
    [plain, (612 - 200) / 2, (792 - 40) / 2],
  ])("places a template without fields in the middle of the page", (template, x, y) => {
    const s = frameReducer(opened({ currentPage: 1 }), { type: "placeInMiddle", template, id: "k" });
    expect(s.placedStamps).toEqual([expect.objectContaining({ id: "k", x, y, page_index: 1 })]);
  });

  it("asks for the values of a template with fields, and places nothing on a view-only document", () => {
    const s = frameReducer(opened(), { type: "placeInMiddle", template: withField, id: "k" });
    expect(s.pendingPlacement).toMatchObject({ template: withField, pageIndex: 0 });
    const viewOnly = frameReducer(opened({ readOnly: true }), { type: "placeInMiddle", template: plain, id: "k" });
    expect(viewOnly.placedStamps).toHaveLength(0);
  });
});

describe("resizing, turning and duplicating a placed stamp", () => {
  type Act = Parameters<typeof frameReducer>[1];
  const smallSecondPage: DocumentInfo = {
    ...doc("/c.pdf", 4),
    pages: [0, 1, 2, 3].map((index) => ({ index, width: index === 1 ? 300 : 612, height: 792 })),
  };
  const start = (): FrameState =>
    (
      [
        { type: "loadDocument", doc: smallSecondPage },
        { type: "addPlacedStamp", template: plain, values: {}, x: 350, y: 100, pageIndex: 0, id: "a" },
      ] as Act[]
    ).reduce(frameReducer, initialFrameState);
  const stampA = (s: FrameState) => s.placedStamps.find((p) => p.id === "a")!;
  const boxes = (s: FrameState) => s.placedStamps.map((p) => `${p.id}:${p.page_index}@${p.x},${p.y} ${p.width}x${p.height} ${p.rotation}`);

  it.each<[string, (s: FrameState) => Act[], string[], number]>([
    // name, actions from the placed stamp, stamps after, undo steps taken
    [
      "a resize drag is one step",
      (s) => [
        { type: "changeStamp", stamp: { ...stampA(s), width: 300, height: 60 }, gesture: "r" },
        { type: "changeStamp", stamp: { ...stampA(s), width: 400, height: 80 }, gesture: "r" },
      ],
      ["a:0@350,100 400x80 0"],
      1,
    ],
    ["a turn", (s) => [{ type: "changeStamp", stamp: { ...stampA(s), rotation: 30 }, gesture: "t" }], ["a:0@350,100 200x40 30"], 1],
    ["an unknown stamp changes nothing", (s) => [{ type: "changeStamp", stamp: { ...stampA(s), id: "zz", width: 10 } }], ["a:0@350,100 200x40 0"], 0],
    [
      "copies on other pages at the same place, moved onto a smaller page; one step",
      () => [
        { type: "askDuplicate", id: "a" },
        { type: "duplicateToPages", id: "a", pages: [1, 2, 3], ids: ["b", "c", "d"] },
      ],
      ["a:0@350,100 200x40 0", "b:1@100,100 200x40 0", "c:2@350,100 200x40 0", "d:3@350,100 200x40 0"],
      1,
    ],
    [
      "its own page gets no second copy",
      () => [{ type: "duplicateToPages", id: "a", pages: [0, 2], ids: ["c"] }],
      ["a:0@350,100 200x40 0", "c:2@350,100 200x40 0"],
      1,
    ],
    ["no page at all is no step", () => [{ type: "duplicateToPages", id: "a", pages: [0], ids: [] }], ["a:0@350,100 200x40 0"], 0],
  ])("%s", (_name, actions, after, steps) => {
    const s0 = start();
    const s = actions(s0).reduce(frameReducer, s0);
    expect(boxes(s)).toEqual(after);
    expect(s.duplicatingStampId).toBeNull();
    let back = s;
    for (let i = 0; i < steps; i++) back = frameReducer(back, { type: "undo" });
    expect(boxes(back)).toEqual(["a:0@350,100 200x40 0"]);
  });

  it("the copies keep the stamp's values but not its record", () => {
    const s0 = frameReducer(start(), { type: "duplicateToPages", id: "a", pages: [2], ids: ["c"] });
    const [a, c] = s0.placedStamps;
    expect(c.fields).toEqual(a.fields);
    expect(c.fields).not.toBe(a.fields);
  });

  it("asking opens the dialog for that stamp and selects it; a view-only document asks nothing", () => {
    const asked = frameReducer(start(), { type: "askDuplicate", id: "a" });
    expect(asked).toMatchObject({ duplicatingStampId: "a", selectedStampId: "a" });
    expect(frameReducer(asked, { type: "duplicateCancelled" }).duplicatingStampId).toBeNull();
    const viewOnly = { ...start(), readOnly: true };
    expect(frameReducer(viewOnly, { type: "askDuplicate", id: "a" }).duplicatingStampId).toBeNull();
    const changed = frameReducer(viewOnly, { type: "changeStamp", stamp: { ...stampA(viewOnly), width: 9 } });
    expect(changed).toBe(viewOnly);
  });
});
