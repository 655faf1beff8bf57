import { describe, expect, it } from "vitest";
import {
  closeMenu,
  deleteClicked,
  deleteLabel,
  initialMenuState,
  openMenu,
  resetClicked,
  resetLabel,
} from "../../src/palette/menuState";

const A = { id: "a" };
const B = { id: "b" };

describe("two-step delete", () => {
  it("deletes only on the second click on the same template's item", () => {
    let s = openMenu(initialMenuState<typeof A>(), 10, 10, A);
    const first = deleteClicked(s, "a");
    expect(first.action).toBeNull();
    expect(first.state.contextMenu).not.toBeNull(); // menu stays open
    expect(deleteLabel(first.state, "a")).toBe("Confirm Delete?");
    const second = deleteClicked(first.state, "a");
    expect(second.action).toEqual({ type: "delete", id: "a" });
    expect(second.state.contextMenu).toBeNull();
    expect(second.state.confirmDeleteId).toBeNull();
    s = second.state;
    expect(deleteLabel(s, "a")).toBe("Delete");
  });

  it("clicking Delete of one template and then of another moves the confirmation to the second", () => {
    let s = openMenu(initialMenuState<typeof A>(), 0, 0, A);
    s = deleteClicked(s, "a").state;
    s = closeMenu(s);
    s = openMenu(s, 0, 0, B);
    const step = deleteClicked(s, "b");
    expect(step.action).toBeNull();
    expect(step.state.confirmDeleteId).toBe("b");
    expect(deleteLabel(step.state, "a")).toBe("Delete");
  });

  it("the confirmation outlives closing the menu", () => {
    let s = openMenu(initialMenuState<typeof A>(), 0, 0, A);
    s = closeMenu(deleteClicked(s, "a").state);
    s = openMenu(s, 5, 5, A);
    expect(deleteLabel(s, "a")).toBe("Confirm Delete?");
    expect(deleteClicked(s, "a").action).toEqual({ type: "delete", id: "a" });
  });
});

describe("two-step reset", () => {
  it("resets on the second click; closing the menu forgets the first", () => {
    let s = openMenu(initialMenuState<typeof A>(), 0, 0, null);
    const first = resetClicked(s);
    expect(first.action).toBeNull();
    expect(resetLabel(first.state)).toBe("Confirm Reset?");
    expect(first.state.contextMenu).not.toBeNull();
    const second = resetClicked(first.state);
    expect(second.action).toEqual({ type: "reset" });
    expect(second.state.contextMenu).toBeNull();
    expect(second.state.confirmReset).toBe(false);

    s = closeMenu(first.state);
    expect(resetLabel(s)).toBe("Reset to Defaults");
    s = openMenu(s, 0, 0, null);
    expect(resetClicked(s).action).toBeNull();
  });
});
