import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ZoomMoreMenu } from "../../src/viewer/ZoomMoreMenu";

function setup() {
  const calls = { onFitWidth: vi.fn(), onFitPage: vi.fn(), onActualSize: vi.fn() };
  render(<ZoomMoreMenu {...calls} />);
  return calls;
}

describe("the page toolbar's … menu", () => {
  it.each([
    ["zoom-more-fit-width", "onFitWidth"],
    ["zoom-more-fit-page", "onFitPage"],
    ["zoom-more-actual", "onActualSize"],
  ] as const)("%s does its one thing and closes the menu", (item, handler) => {
    const calls = setup();
    expect(screen.queryByTestId("zoom-more-menu")).toBeNull();
    fireEvent.click(screen.getByLabelText("More zoom choices"));
    expect(screen.getByLabelText("More zoom choices").getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(screen.getByTestId(item));
    for (const [name, fn] of Object.entries(calls)) expect(fn).toHaveBeenCalledTimes(name === handler ? 1 : 0);
    expect(screen.queryByTestId("zoom-more-menu")).toBeNull();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(document.body)],
    ["a second click on the button", () => fireEvent.click(screen.getByTestId("zoom-more"))],
  ])("%s closes it without a choice", (_name, close) => {
    const calls = setup();
    fireEvent.click(screen.getByTestId("zoom-more"));
    expect(screen.getByTestId("zoom-more-menu")).toBeTruthy();
    close();
    expect(screen.queryByTestId("zoom-more-menu")).toBeNull();
    for (const fn of Object.values(calls)) expect(fn).not.toHaveBeenCalled();
  });

  it("the arrows move between the items, round the ends", () => {
    setup();
    fireEvent.click(screen.getByTestId("zoom-more"));
    const menu = screen.getByTestId("zoom-more-menu");
    const focused = () => (document.activeElement as HTMLElement | null)?.dataset.testid;
    for (const [key, to] of [
      ["ArrowDown", "zoom-more-fit-width"],
      ["ArrowDown", "zoom-more-fit-page"],
      ["ArrowDown", "zoom-more-actual"],
      ["ArrowDown", "zoom-more-fit-width"],
      ["ArrowUp", "zoom-more-actual"],
    ]) {
      fireEvent.keyDown(menu, { key });
      expect(focused()).toBe(to);
    }
  });
});
