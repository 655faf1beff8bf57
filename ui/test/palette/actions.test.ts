import { describe, expect, it, vi } from "vitest";
import {
  applyOutcome,
  createStamp,
  deleteStamp,
  duplicateStamp,
  exportStamp,
  importStamp,
  moveStamp,
  newStampTemplate,
  resetStamps,
  saveEditedStamp,
} from "../../src/palette/actions";
import type { StampTemplate } from "../../src/editor/types";

const T = (id: string, name = id): StampTemplate => ({ id, name, fields: [], color: "#123456" });

/** A fake command bridge: records calls and answers from a table (an Error rejects). */
function bridge(answers: Record<string, unknown> = {}) {
  const calls: [string, unknown][] = [];
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push([name, args]);
    const a = answers[name];
    if (a instanceof Error) throw a;
    return a ?? null;
  });
  return { invoke, calls };
}

describe("frame actions: command sequences", () => {
  it("create opens the editor on a new template and stores nothing yet", () => {
    const o = createStamp(1700000000123);
    const t = newStampTemplate(1700000000123);
    expect(t.id).toBe("custom_1700000000123");
    expect(t.name).toBe("New Stamp");
    expect(o).toEqual({ kind: "done", refresh: false, edit: t });
  });

  it("saving a new template stores it and then puts it first in the order", async () => {
    const b = bridge();
    const t = newStampTemplate(7);
    const o = await saveEditedStamp(b.invoke, t, ["custom_7", "A", "B"]);
    expect(b.calls).toEqual([
      ["save_stamp_template", { template: t }],
      ["set_stamp_order", { order: ["custom_7", "A", "B"] }],
    ]);
    expect(o).toEqual({ kind: "done", refresh: true, closeEditor: true });
  });

  it("the new template has the blue frame and the centred NEW STAMP text", () => {
    expect(newStampTemplate(1)).toEqual({
      id: "custom_1",
      name: "New Stamp",
      fields: [],
      color: "#2f7eda",
      width: 200,
      height: 80,
      rotation: 0,
      elements: [
        { type: "rect", x: 0, y: 0, w: 200, h: 80, fill: "transparent", stroke: "#2f7eda", strokeWidth: 2, cornerRadius: 4 },
        { type: "text", x: 100, y: 40, content: "NEW STAMP", fontSize: 18, fontFamily: "Helvetica-Bold", color: "#2f7eda", align: "center" },
      ],
    });
  });

  it("a failed save stops before the order is sent", async () => {
    const b = bridge({ save_stamp_template: new Error("Failed to write stamps: disk full") });
    const o = await saveEditedStamp(b.invoke, T("custom_5"), ["custom_5", "A"]);
    expect(b.calls.map((c) => c[0])).toEqual(["save_stamp_template"]);
    expect(o).toEqual({ kind: "error", message: "Failed to write stamps: disk full" });
  });

  it("duplicate opens the editor on an unsaved deep copy named '(Copy)'", () => {
    const orig: StampTemplate = { ...T("approved", "Approved"), fields: [{ key: "by", label: "By", field_type: "text", default_value: "" }] };
    const o = duplicateStamp(orig, 42);
    const copy = { ...orig, id: "approved_copy_42", name: "Approved (Copy)" };
    expect(o).toEqual({ kind: "done", refresh: false, edit: copy });
    if (o.kind === "done") expect(o.edit!.fields).not.toBe(orig.fields);
  });

  it.each([
    ["delete", (i: any) => deleteStamp(i, "x"), ["delete_stamp_template", { id: "x" }], true],
    ["export", (i: any) => exportStamp(i, "x"), ["export_stamp_template", { id: "x" }], false],
    ["reset", (i: any) => resetStamps(i), ["reset_stamps_to_default", {}], true],
  ] as const)("%s sends its one command", async (_n, run, call, refresh) => {
    const b = bridge();
    expect(await run(b.invoke)).toEqual({ kind: "done", refresh });
    expect(b.calls).toEqual([call]);
  });

  it.each<[unknown, Record<string, unknown>]>([
    [null, { refresh: false }],
    [false, { refresh: false }],
    [true, { refresh: true }],
    [T("imported", "Quality Check"), { refresh: true, imported: { id: "imported", name: "Quality Check" } }],
  ])("import answered %j: %j", async (answer, outcome) => {
    const b = bridge({ import_stamp_template: answer });
    expect(await importStamp(b.invoke)).toEqual({ kind: "done", ...outcome });
  });

  it("an import is announced after the reload", async () => {
    const order: string[] = [];
    await applyOutcome(
      { kind: "done", refresh: true, imported: { id: "q", name: "Q" } },
      {
        refreshStamps: async () => void order.push("reload"),
        showError: () => {},
        setEditingTemplate: () => {},
        setStamps: () => {},
        announceImport: (t) => void order.push("announce " + t.name),
      },
    );
    expect(order).toEqual(["reload", "announce Q"]);
  });

  it("reorder sends the whole new order and sets the list without a reload", async () => {
    const b = bridge();
    const stamps = [T("A"), T("B"), T("C")];
    const o = await moveStamp(b.invoke, stamps, "A", "down");
    expect(b.calls).toEqual([["set_stamp_order", { order: ["B", "A", "C"] }]]);
    expect(o).toEqual({ kind: "done", refresh: false, stamps: [T("B"), T("A"), T("C")] });
  });

  it("'Move Up' on the first template still sends the order; an unknown id sends nothing", async () => {
    const b = bridge();
    await moveStamp(b.invoke, [T("A"), T("B")], "A", "up");
    expect(b.calls).toEqual([["set_stamp_order", { order: ["A", "B"] }]]);
    const c = bridge();
    expect(await moveStamp(c.invoke, [T("A")], "Z", "up")).toEqual({ kind: "done", refresh: false });
    expect(c.calls).toEqual([]);
  });

  it("a failed reorder leaves the list alone", async () => {
    const b = bridge({ set_stamp_order: new Error("Failed to write order: x") });
    const o = await moveStamp(b.invoke, [T("A"), T("B")], "A", "down");
    expect(o).toEqual({ kind: "error", message: "Failed to write order: x" });
  });

  it("editor save reloads and closes; a failure keeps the editor open", async () => {
    const ok = await saveEditedStamp(bridge().invoke, T("A"));
    expect(ok).toEqual({ kind: "done", refresh: true, closeEditor: true });
    const bad = await saveEditedStamp(bridge({ save_stamp_template: new Error("nope") }).invoke, T("A"));
    expect(bad).toEqual({ kind: "error", message: "nope" });
  });
});

describe("carrying out an outcome in the frame", () => {
  function frame() {
    const log: string[] = [];
    return {
      log,
      handles: {
        refreshStamps: async () => void log.push("refresh"),
        showError: (m: string) => void log.push("error:" + m),
        setEditingTemplate: (t: StampTemplate | null) => void log.push("edit:" + (t ? t.id : "none")),
        setStamps: (l: StampTemplate[]) => void log.push("stamps:" + l.map((s) => s.id).join("")),
      },
    };
  }

  it.each([
    [{ kind: "error", message: "boom" }, ["error:boom"], false],
    [{ kind: "done", refresh: true, edit: T("n") }, ["refresh", "edit:n"], true],
    [{ kind: "done", refresh: true, closeEditor: true }, ["refresh", "edit:none"], true],
    [{ kind: "done", refresh: false, stamps: [T("B"), T("A")] }, ["stamps:BA"], true],
    [{ kind: "done", refresh: false }, [], true],
  ] as const)("%j", async (outcome, expected, ok) => {
    const f = frame();
    expect(await applyOutcome(outcome as any, f.handles)).toBe(ok);
    expect(f.log).toEqual(expected);
  });
});
