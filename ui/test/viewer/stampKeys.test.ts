import { describe, expect, it } from "vitest";
import { stampKeyAction } from "../../src/viewer/stampKeys";

describe("keys on a selected stamp", () => {
  it.each([
    ["ArrowLeft", false, { kind: "nudge", dx: -1, dy: 0 }],
    ["ArrowRight", true, { kind: "nudge", dx: 10, dy: 0 }],
    ["ArrowUp", false, { kind: "nudge", dx: 0, dy: 1 }],
    ["ArrowDown", true, { kind: "nudge", dx: 0, dy: -10 }],
    ["Delete", false, { kind: "delete" }],
    ["Backspace", false, { kind: "delete" }],
    ["Enter", false, { kind: "refill" }],
    ["Escape", false, { kind: "deselect" }],
    ["a", false, null],
    ["Tab", false, null],
  ])("%s (Shift %s)", (key, shift, action) => {
    expect(stampKeyAction(key, shift)).toEqual(action);
  });

  it.each([
    ["ArrowUp", false, { kind: "resize", step: 1, large: false }],
    ["ArrowDown", true, { kind: "resize", step: -1, large: true }],
    ["ArrowRight", false, { kind: "turn", step: 1, large: false }],
    ["ArrowLeft", true, { kind: "turn", step: -1, large: true }],
    ["Delete", false, null],
    ["Enter", false, null],
  ])("Alt+%s (Shift %s)", (key, shift, action) => {
    expect(stampKeyAction(key, shift, true)).toEqual(action);
  });
});
