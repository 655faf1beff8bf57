import { describe, expect, it } from "vitest";
import {
  batchReducer,
  canStart,
  CLOSED,
  parseProgress,
  progressLine,
  summaryHeading,
  type BatchAction,
  type BatchOutcome,
  type BatchState,
} from "../../src/batch/batchState";

function run(actions: BatchAction[], from: BatchState = CLOSED): BatchState {
  return actions.reduce(batchReducer, from);
}

const files = ["/in/a.pdf", "/in/broken.pdf", "/in/c.pdf"];
const ready: BatchAction[] = [
  { type: "open" },
  { type: "filesChosen", files },
  { type: "chooseFolder" },
  { type: "folderChosen", folder: "/out" },
];

function progress(done: number, current: string | null, finished: unknown = null, batchId = "b1") {
  return parseProgress({ batchId, done, total: 3, current, finished })!;
}

describe("batchReducer", () => {
  it("goes from the files to the folder, the choice of output and a running batch", () => {
    const setup = run([...ready, { type: "setFlatten", flatten: true }]);
    expect(setup).toMatchObject({ phase: "setup", files, folder: "/out", flatten: true, error: null });
    expect(canStart(setup)).toBe(true);
    const running = batchReducer(setup, { type: "start", batchId: "b1" });
    expect(running).toMatchObject({ phase: "running", batchId: "b1", done: 0, total: 3, flatten: true, finished: [] });
  });

  it.each<[string, BatchAction[], Partial<BatchState> & { phase: BatchState["phase"] }]>([
    ["a cancelled file dialog at the start closes", [{ type: "open" }, { type: "filesChosen", files: [] }], { phase: "closed" }],
    [
      "a cancelled file dialog later keeps the files",
      [...ready, { type: "chooseFiles" }, { type: "filesChosen", files: [] }],
      { phase: "setup", files, folder: "/out" },
    ],
    [
      "new files replace the old and keep the folder",
      [...ready, { type: "chooseFiles" }, { type: "filesChosen", files: ["/z.pdf"] }],
      { phase: "setup", files: ["/z.pdf"], folder: "/out" },
    ],
    [
      "a cancelled folder dialog keeps the folder",
      [...ready, { type: "chooseFolder" }, { type: "folderChosen", folder: null }],
      { phase: "setup", folder: "/out", choosingFolder: false },
    ],
    ["no start without a folder", [{ type: "open" }, { type: "filesChosen", files }, { type: "start", batchId: "b" }], { phase: "setup" }],
    [
      "no start while the folder dialog is open",
      [...ready, { type: "chooseFolder" }, { type: "start", batchId: "b" }],
      { phase: "setup", choosingFolder: true },
    ],
    ["closing the choices closes", [...ready, { type: "close" }], { phase: "closed" }],
    [
      "a running batch is not closed",
      [...ready, { type: "start", batchId: "b1" }, { type: "close" }],
      { phase: "running" },
    ],
    [
      "a refused batch goes back to the choices with the reason",
      [...ready, { type: "start", batchId: "b1" }, { type: "failed", batchId: "b1", error: "Output file would replace a source file: /out/x.pdf" }],
      { phase: "setup", files, folder: "/out", error: "Output file would replace a source file: /out/x.pdf" },
    ],
  ])("%s", (_, actions, expected) => {
    expect(run(actions)).toMatchObject(expected);
  });

  it("follows the progress of its own batch only, and ends in the summary", () => {
    let s = run([...ready, { type: "start", batchId: "b1" }]);
    s = batchReducer(s, { type: "progress", progress: progress(0, "/in/a.pdf") });
    expect(s).toMatchObject({ done: 0, current: "/in/a.pdf" });
    expect(progressLine(s as Extract<BatchState, { phase: "running" }>)).toBe("Stamping a.pdf (1 of 3)");
    s = batchReducer(s, {
      type: "progress",
      progress: progress(1, null, { source: "/in/a.pdf", output: "/out/a_stamped.pdf", ok: true, error: null, notices: [] }),
    });
    s = batchReducer(s, { type: "progress", progress: progress(2, "/x.pdf", null, "other") });  // another batch
    expect(s).toMatchObject({ done: 1, current: null });
    expect((s as Extract<BatchState, { phase: "running" }>).finished).toHaveLength(1);
    s = batchReducer(s, { type: "progress", progress: progress(1, "/in/broken.pdf") });
    s = batchReducer(s, { type: "cancel" });
    expect(progressLine(s as Extract<BatchState, { phase: "running" }>)).toBe("Cancelling after broken.pdf…");
    const outcome: BatchOutcome = {
      folder: "/out",
      written: [{ source: "/in/a.pdf", output: "/out/a_stamped.pdf", notices: [] }],
      failed: [{ source: "/in/broken.pdf", error: "Failed to load PDF: x" }],
      notStarted: ["/in/c.pdf"],
      cancelled: true,
    };
    expect(batchReducer(s, { type: "finished", batchId: "other", outcome })).toBe(s);
    expect(batchReducer(s, { type: "finished", batchId: "b1", outcome })).toEqual({ phase: "summary", outcome });
  });
});

describe("parseProgress", () => {
  it.each([
    [{ batchId: "b", done: 1, total: 2, current: null, finished: null }, true],
    [{ batchId: "b", done: 1, total: 2, current: "/a.pdf", finished: { source: "/a.pdf", ok: false, error: "bad" } }, true],
    [{ batchId: "b", done: 3, total: 2, current: null, finished: null }, false],
    [{ batchId: "b", done: -1, total: 2 }, false],
    [{ batchId: "b", done: 1.5, total: 2 }, false],
    [{ done: 1, total: 2 }, false],
    [{ batchId: "b", done: 1, total: 2, finished: { source: "/a.pdf" } }, false],
    [null, false],
    ["batch", false],
  ])("%j is a progress step: %s", (payload, ok) => {
    expect(parseProgress(payload) !== null).toBe(ok);
  });
});

describe("summaryHeading", () => {
  const w = { source: "/a.pdf", output: "/o/a_stamped.pdf", notices: [] };
  const f = { source: "/b.pdf", error: "Failed to load PDF: x" };
  it.each<[Partial<BatchOutcome>, string]>([
    [{ written: [w, w, w] }, "Stamped 3 of 3 files."],
    [{ written: [w, w], failed: [f] }, "Stamped 2 of 3 files; 1 failed."],
    [{ written: [w], notStarted: ["/c.pdf", "/d.pdf"], cancelled: true }, "Stamped 1 of 3 files; cancelled, 2 files not started."],
    [{ failed: [f] }, "Stamped 0 of 1 file; 1 failed."],
  ])("%j", (partial, heading) => {
    expect(summaryHeading({ folder: "/o", written: [], failed: [], notStarted: [], cancelled: false, ...partial })).toBe(heading);
  });
});
