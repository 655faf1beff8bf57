import { describe, expect, it } from "vitest";
import { HISTORY_LIMIT, canRedo, canUndo, record, redo, startHistory, undo, type History } from "../../src/frame/history";

type Step = ["set", string, string?] | ["undo"] | ["redo"];

function run(steps: Step[]): History<string> {
  let h = startHistory("a");
  for (const step of steps) {
    if (step[0] === "set") h = record(h, step[1], step[2] ?? null);
    else if (step[0] === "undo") h = undo(h);
    else h = redo(h);
  }
  return h;
}

describe("undo history", () => {
  it.each<[string, Step[], string, string[], string[]]>([
    ["nothing done", [], "a", [], []],
    ["two changes", [["set", "b"], ["set", "c"]], "c", ["a", "b"], []],
    ["undo one", [["set", "b"], ["set", "c"], ["undo"]], "b", ["a"], ["c"]],
    ["undo all and beyond", [["set", "b"], ["undo"], ["undo"]], "a", [], ["b"]],
    ["undo then redo", [["set", "b"], ["set", "c"], ["undo"], ["undo"], ["redo"]], "b", ["a"], ["c"]],
    ["redo with nothing undone", [["set", "b"], ["redo"]], "b", ["a"], []],
    ["a change after undo drops the redo steps", [["set", "b"], ["undo"], ["set", "x"]], "x", ["a"], []],
    ["same value is no step", [["set", "a"]], "a", [], []],
    ["one gesture is one step", [["set", "b", "g1"], ["set", "c", "g1"], ["set", "d", "g1"]], "d", ["a"], []],
    ["a new gesture is a new step", [["set", "b", "g1"], ["set", "c", "g2"]], "c", ["a", "b"], []],
    ["undo ends a gesture", [["set", "b", "g1"], ["undo"], ["set", "c", "g1"]], "c", ["a"], []],
    ["an ungestured change after a gesture", [["set", "b", "g1"], ["set", "c"]], "c", ["a", "b"], []],
  ])("%s", (_name, steps, present, past, future) => {
    const h = run(steps);
    expect(h.present).toBe(present);
    expect(h.past).toEqual(past);
    expect(h.future).toEqual(future);
    expect(canUndo(h)).toBe(past.length > 0);
    expect(canRedo(h)).toBe(future.length > 0);
  });

  it("keeps at most the limit of steps, dropping the oldest", () => {
    let h = startHistory(0);
    for (let i = 1; i <= HISTORY_LIMIT + 5; i++) h = record(h, i);
    expect(h.past).toHaveLength(HISTORY_LIMIT);
    expect(h.past[0]).toBe(5);
  });
});
