import { describe, expect, it } from "vitest";
import { afterAnswer, planLeave, type LeaveAnswer } from "../../src/frame/leavePlan";

describe("leaving a document", () => {
  it.each([
    [false, "proceed"],
    [true, "ask"],
  ])("unsaved %s: %s", (dirty, kind) => {
    expect(planLeave(dirty).kind).toBe(kind);
  });

  it.each<[LeaveAnswer, boolean, string]>([
    ["save", true, "proceed"],
    ["save", false, "stay"], // the save dialog was cancelled or the save failed
    ["discard", false, "proceed"],
    ["cancel", false, "stay"],
    ["cancel", true, "stay"],
  ])("answer %s (saved %s): %s", (answer, saved, outcome) => {
    expect(afterAnswer(answer, saved)).toBe(outcome);
  });
});
