import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { placeTooltip, TIP_GAP, TIP_MARGIN } from "../../src/tooltip/placement";
import { TIP_DELAY_MS, TooltipLayer } from "../../src/tooltip/TooltipLayer";

describe("tooltip placement", () => {
  const view = { width: 900, height: 600 };
  const tip = { width: 120, height: 24 };
  it.each([
    ["under the control, centred on it", { left: 400, top: 100, width: 40, height: 20 }, { left: 360, top: 120 + TIP_GAP, side: "below" }],
    ["above a control at the bottom edge", { left: 400, top: 570, width: 40, height: 24 }, { left: 360, top: 570 - TIP_GAP - 24, side: "above" }],
    ["moved in from the right edge", { left: 880, top: 100, width: 16, height: 16 }, { left: 900 - TIP_MARGIN - 120, top: 116 + TIP_GAP, side: "below" }],
    ["moved in from the left edge", { left: 2, top: 100, width: 16, height: 16 }, { left: TIP_MARGIN, top: 116 + TIP_GAP, side: "below" }],
  ] as const)("%s", (_name, anchor, expected) => {
    expect(placeTooltip(anchor, tip, view)).toEqual(expected);
  });

  it.each([
    ["a tooltip taller than the room on either side stays inside", { left: 400, top: 280, width: 40, height: 40 }, { width: 120, height: 400 }],
    ["a tooltip wider than the window starts at the margin", { left: 400, top: 100, width: 40, height: 20 }, { width: 1000, height: 24 }],
    ["a control beyond the window's corner", { left: 950, top: 650, width: 40, height: 20 }, { width: 120, height: 24 }],
  ])("%s", (_name, anchor, size) => {
    const p = placeTooltip(anchor, size, view);
    expect(p.left).toBeGreaterThanOrEqual(TIP_MARGIN);
    expect(p.top).toBeGreaterThanOrEqual(TIP_MARGIN);
    if (size.width <= view.width - 2 * TIP_MARGIN) expect(p.left + size.width).toBeLessThanOrEqual(view.width - TIP_MARGIN);
    if (size.height <= view.height - 2 * TIP_MARGIN) expect(p.top + size.height).toBeLessThanOrEqual(view.height - TIP_MARGIN);
  });
});

describe("TooltipLayer", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function page(extra?: JSX.Element) {
    return render(
      <>
        <button type="button" data-tip="Create new stamp" aria-label="Create new stamp" data-testid="plus">
          <svg data-testid="plus-icon" />
        </button>
        <button type="button" data-testid="plain">
          Plain
        </button>
        {extra}
        <TooltipLayer />
      </>,
    );
  }
  const tipText = () => screen.queryByRole("tooltip")?.textContent ?? null;
  const rest = (ms = TIP_DELAY_MS) => act(() => void vi.advanceTimersByTime(ms));

  it("shows after the pointer rests on the control, and goes when it leaves", () => {
    page();
    fireEvent.mouseOver(screen.getByTestId("plus-icon"));
    rest(TIP_DELAY_MS - 1);
    expect(tipText()).toBeNull();
    rest(1);
    expect(tipText()).toBe("Create new stamp");
    // moving within the control keeps it
    fireEvent.mouseOver(screen.getByTestId("plus"));
    expect(tipText()).toBe("Create new stamp");
    fireEvent.mouseOver(screen.getByTestId("plain"));
    expect(tipText()).toBeNull();
    rest();
    expect(tipText()).toBeNull();
  });

  it.each([
    ["a press", () => fireEvent.mouseDown(screen.getByTestId("plus"))],
    ["a key", () => fireEvent.keyDown(document.body, { key: "Enter" })],
    ["a scroll", () => fireEvent.scroll(document)],
    ["the window losing the focus", () => fireEvent.blur(window)],
    ["the pointer leaving the window", () => fireEvent.mouseOut(screen.getByTestId("plus"), { relatedTarget: null })],
  ])("goes at %s and does not come back while the pointer stays", (_name, act_) => {
    page();
    fireEvent.mouseOver(screen.getByTestId("plus"));
    rest();
    expect(tipText()).toBe("Create new stamp");
    act(act_);
    expect(tipText()).toBeNull();
    rest(TIP_DELAY_MS * 4);
    expect(tipText()).toBeNull();
  });

  it("a press before the delay keeps it from showing; leaving and coming back shows it again", () => {
    page();
    fireEvent.mouseOver(screen.getByTestId("plus"));
    rest(100);
    fireEvent.mouseDown(screen.getByTestId("plus"));
    rest();
    expect(tipText()).toBeNull();
    fireEvent.mouseOver(screen.getByTestId("plain"));
    fireEvent.mouseOver(screen.getByTestId("plus"));
    rest();
    expect(tipText()).toBe("Create new stamp");
  });

  it("goes when its control is taken away (a dialog replacing the toolbar)", async () => {
    const view = page();
    fireEvent.mouseOver(screen.getByTestId("plus"));
    rest();
    expect(tipText()).toBe("Create new stamp");
    view.rerender(
      <>
        <div role="dialog">Editor</div>
        <TooltipLayer />
      </>,
    );
    await act(async () => {
      await Promise.resolve();
    });
    expect(tipText()).toBeNull();
  });

  it("goes when something is drawn over its control", async () => {
    const original = document.elementFromPoint;
    let onTop: Element | null = null;
    document.elementFromPoint = () => onTop;
    try {
      page();
      const plus = screen.getByTestId("plus");
      plus.getBoundingClientRect = () => ({ left: 10, top: 10, width: 20, height: 20, right: 30, bottom: 30, x: 10, y: 10, toJSON() {} }) as DOMRect;
      onTop = plus;
      fireEvent.mouseOver(plus);
      rest();
      expect(tipText()).toBe("Create new stamp");
      const overlay = document.createElement("div");
      onTop = overlay;
      await act(async () => {
        document.body.appendChild(overlay);
        await Promise.resolve();
      });
      expect(tipText()).toBeNull();
      overlay.remove();
    } finally {
      document.elementFromPoint = original;
    }
  });

  it("a control without a tooltip shows none; the tooltip never takes the pointer", () => {
    page();
    fireEvent.mouseOver(screen.getByTestId("plain"));
    rest();
    expect(tipText()).toBeNull();
    fireEvent.mouseOver(screen.getByTestId("plus"));
    rest();
    expect(getComputedStyle(screen.getByRole("tooltip")).pointerEvents).toBe("none");
  });
});
