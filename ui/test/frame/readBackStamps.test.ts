import { describe, expect, it } from "vitest";
import { moveStamp, removeStamp, toSaveStamp, type PlacedStamp } from "../../src/frame/placedStamps";
import { afterSave, ownStampPages, readBackStamps } from "../../src/frame/readBackStamps";
import { frameReducer, initialFrameState, isDirty } from "../../src/frame/state";
import type { DocumentInfo, SaveStamp } from "../../src/ipc/records";

const own = (name: string, page: number, x: number, annotation: string | null, extra: Partial<SaveStamp> = {}): SaveStamp => ({
  template_id: name.toLowerCase(),
  template_name: name,
  page_index: page,
  x,
  y: 100,
  width: 120,
  height: 40,
  fields: { by: "Ann", date: "2026-12-16" },
  color: "#c00000",
  elements: null,
  rotation: null,
  ...(annotation ? { annotation } : {}),
  ...extra,
});

const docWith = (stamps: SaveStamp[], path = "/in.pdf"): DocumentInfo => ({
  path,
  page_count: 2,
  pages: [0, 1].map((index) => ({ index, width: 612, height: 792 })),
  has_digital_signatures: false,
  stamps,
});

const ids = () => {
  let n = 0;
  return () => `id${++n}`;
};

describe("read-back stamps", () => {
  it("become placed stamps that remember their annotation and are sent back unchanged", () => {
    const stamps = [own("Paid", 0, 10, "7 0 R"), own("Seen", 1, 20, "9 0 R", { rotation: 15 })];
    const placed = readBackStamps(docWith(stamps), ids());
    expect(placed.map((p) => [p.id, p.annotation, p.page_index])).toEqual([
      ["id1", "7 0 R", 0],
      ["id2", "9 0 R", 1],
    ]);
    expect(placed.map(toSaveStamp)).toEqual(stamps);
  });

  it.each([
    ["no stamps key", undefined],
    ["an empty list", []],
  ])("a document with %s has none", (_name, stamps) => {
    expect(readBackStamps({ ...docWith([]), stamps }, ids())).toEqual([]);
  });

  it.each([
    ["none", [], []],
    ["one page", [own("Paid", 1, 10, "7 0 R")], [1]],
    ["pages once each, ascending", [own("A", 4, 0, "5 0 R"), own("B", 0, 0, "6 0 R"), own("C", 4, 9, "8 0 R")], [0, 4]],
  ])("the pages that held them: %s", (_name, stamps, pages) => {
    expect(ownStampPages(docWith(stamps))).toEqual(pages);
    expect(ownStampPages({ ...docWith([]), stamps: undefined })).toEqual([]);
  });

  it("opening shows them, unsaved only once one changes", () => {
    const opened = frameReducer(initialFrameState, {
      type: "loadDocument",
      doc: docWith([own("Paid", 0, 10, "7 0 R"), own("Seen", 0, 300, "8 0 R")]),
    });
    expect(opened.placedStamps.map((s) => s.annotation)).toEqual(["7 0 R", "8 0 R"]);
    expect(isDirty(opened)).toBe(false);
    const [first, second] = opened.placedStamps;
    const cases: [string, Parameters<typeof frameReducer>[1]][] = [
      ["moved", { type: "moveStamp", id: first.id, x: 200, y: 200 }],
      ["deleted", { type: "deleteStamp", id: second.id }],
    ];
    for (const [name, action] of cases) {
      expect(isDirty(frameReducer(opened, action)), name).toBe(true);
    }
  });

  it("after a save, the screen's stamps keep their ids and take the annotations that now hold them", () => {
    const opened = readBackStamps(docWith([own("Paid", 0, 10, "7 0 R"), own("Seen", 0, 300, "8 0 R")]), ids());
    const edited: PlacedStamp[] = [
      ...removeStamp(moveStamp(opened, "id1", 50, 60), "id2"),
      { ...own("New", 1, 5, null), id: "fresh" },
    ];
    // The file's order: page by page, the new one appended with a new number.
    const saved = [own("Paid", 0, 50, "7 0 R", { y: 60 }), own("New", 1, 5, "12 0 R")];
    const next = afterSave(edited, saved, ids());
    expect(next.map((s) => [s.id, s.annotation, s.x])).toEqual([
      ["id1", "7 0 R", 50],
      ["fresh", "12 0 R", 5],
    ]);
  });

  it("after a save, a stamp the file does not hold stays and one only the file holds is added", () => {
    const onScreen: PlacedStamp[] = [{ ...own("Skipped", 5, 0, null), id: "s" }];
    const next = afterSave(onScreen, [own("Other", 0, 1, "3 0 R")], ids());
    expect(next.map((s) => [s.id, s.template_name, s.annotation ?? null])).toEqual([
      ["s", "Skipped", null],
      ["id1", "Other", "3 0 R"],
    ]);
  });

  it("a save with the written file's description makes it the open document, with nothing unsaved", () => {
    const opened = frameReducer(initialFrameState, { type: "loadDocument", doc: docWith([own("Paid", 0, 10, "7 0 R")]) });
    const moved = frameReducer(opened, { type: "moveStamp", id: opened.placedStamps[0].id, x: 40, y: 100 });
    const written = docWith([own("Paid", 0, 40, "7 0 R")], "/out.pdf");
    const stamps = afterSave(moved.placedStamps, written.stamps ?? []);
    const saved = frameReducer(moved, { type: "saved", stamps, path: "/out.pdf", doc: written });
    expect(saved.doc?.path).toBe("/out.pdf");
    expect(saved.savedPath).toBe("/out.pdf");
    expect(saved.placedStamps[0].id).toBe(opened.placedStamps[0].id);
    expect(isDirty(saved)).toBe(false);
  });
});

describe("read-back stamps of a document opened for viewing only", () => {
  it("are shown but neither moved nor deleted", () => {
    const opened = frameReducer(initialFrameState, {
      type: "loadDocument",
      doc: docWith([own("Paid", 0, 10, "7 0 R")]),
      readOnly: true,
    });
    expect(opened.placedStamps).toHaveLength(1);
    const id = opened.placedStamps[0].id;
    for (const action of [
      { type: "moveStamp", id, x: 200, y: 200 },
      { type: "deleteStamp", id },
      { type: "nudgeStamp", id, dx: 10, dy: 0 },
    ] as const) {
      expect(frameReducer(opened, action).placedStamps, action.type).toBe(opened.placedStamps);
    }
  });
});
