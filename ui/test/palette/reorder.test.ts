import { describe, expect, it } from "vitest";
import { reorderStamps, type MoveDirection } from "../../src/palette/reorder";

const list = ["A", "B", "C"].map((id) => ({ id }));
const ids = (l: { id: string }[] | null) => l && l.map((s) => s.id).join("");

describe("reorder rules", () => {
  it.each<[string, MoveDirection, string]>([
    ["A", "down", "BAC"],
    ["A", "up", "ABC"], // first stays first
    ["C", "down", "ABC"], // last stays last
    ["C", "up", "ACB"],
    ["B", "top", "BAC"],
    ["B", "bottom", "ACB"],
    ["C", "top", "CAB"],
    ["A", "bottom", "BCA"],
  ])("%s moved %s gives %s", (id, dir, expected) => {
    expect(ids(reorderStamps(list, id, dir))).toBe(expected);
  });

  it("returns nothing for an unknown id and never changes the list given", () => {
    expect(reorderStamps(list, "Z", "up")).toBeNull();
    reorderStamps(list, "A", "bottom");
    expect(ids(list)).toBe("ABC");
  });
});
