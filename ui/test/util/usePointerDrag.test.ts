import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { usePointerDrag, type DragPoint } from "../../src/util/usePointerDrag";

const move = (x: number, y: number, shiftKey = false) =>
  window.dispatchEvent(new MouseEvent("mousemove", { clientX: x, clientY: y, shiftKey }));
const up = (x: number, y: number) => window.dispatchEvent(new MouseEvent("mouseup", { clientX: x, clientY: y }));

afterEach(() => {
  document.body.style.userSelect = "";
});

describe("one drag of the pointer through the window", () => {
  it("reports moves with Shift, the release, and then nothing more", () => {
    const { result } = renderHook(() => usePointerDrag());
    const moves: DragPoint[] = [];
    const onEnd = vi.fn();
    act(() => result.current({ onMove: (p) => moves.push(p), onEnd }));
    move(10, 20);
    move(15, 25, true);
    up(16, 26);
    move(99, 99);
    up(99, 99);
    expect(moves).toEqual([
      { x: 10, y: 20, shift: false },
      { x: 15, y: 25, shift: true },
    ]);
    expect(onEnd.mock.calls).toEqual([[{ x: 16, y: 26, shift: false }]]);
  });

  it.each([
    ["another drag starts", (start: () => void) => start()],
    ["the component goes away", (_start: () => void, unmount: () => void) => unmount()],
  ])("is cut short (release null) when %s", (_name, cut) => {
    const { result, unmount } = renderHook(() => usePointerDrag());
    const first = { onMove: vi.fn(), onEnd: vi.fn() };
    const second = { onMove: vi.fn(), onEnd: vi.fn() };
    act(() => result.current(first, { noTextSelection: true }));
    expect(document.body.style.userSelect).toBe("none");
    cut(() => result.current(second), unmount);
    expect(first.onEnd.mock.calls).toEqual([[null]]);
    move(1, 2);
    expect(first.onMove).not.toHaveBeenCalled();
    expect(document.body.style.userSelect).toBe("");
  });

  it("restores the page's own text selection setting at the end", () => {
    document.body.style.userSelect = "text";
    const { result } = renderHook(() => usePointerDrag());
    act(() => result.current({ onMove: () => {} }, { noTextSelection: true }));
    expect(document.body.style.userSelect).toBe("none");
    up(0, 0);
    expect(document.body.style.userSelect).toBe("text");
  });
});
