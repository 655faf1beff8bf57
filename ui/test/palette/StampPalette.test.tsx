import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { StampTemplate } from "../../src/editor/types";
import { armedStyle } from "../../src/palette/StampCard";
import { NOTICE_MS, StampPalette, type StampPaletteProps } from "../../src/palette/StampPalette";

const approved: StampTemplate = {
  id: "approved",
  name: "Approved",
  color: "#22aa44",
  fields: [
    { key: "date", label: "Date", field_type: "date", default_value: "" },
    { key: "by", label: "By", field_type: "text", default_value: "" },
  ],
};
const paid: StampTemplate = { id: "paid", name: "Paid  in Full", color: "", fields: [] };

function setup(overrides: Partial<StampPaletteProps> = {}) {
  const props: StampPaletteProps = {
    stamps: [approved, paid],
    armedStamp: null,
    onSelectStamp: vi.fn(),
    onEditStamp: vi.fn(),
    onDeleteStamp: vi.fn(),
    onExportStamp: vi.fn(),
    onDuplicateStamp: vi.fn(),
    onImportStamp: vi.fn(),
    onCreateStamp: vi.fn(),
    onDragStart: vi.fn(),
    onMoveStamp: vi.fn(),
    onResetStamps: vi.fn(),
    ...overrides,
  };
  const view = render(<StampPalette {...props} />);
  return { props, ...view };
}

const menuLabels = () => Array.from(screen.getByTestId("context-menu").querySelectorAll("button")).map((b) => b.textContent);

describe("StampPalette actions in view", () => {
  it("Import is a button of the title bar; Export and Edit are buttons of each card", () => {
    const { props } = setup();
    fireEvent.click(screen.getByTestId("import-stamp"));
    expect(props.onImportStamp).toHaveBeenCalledTimes(1);
    const card = screen.getByTestId("stamp-paid-in-full");
    fireEvent.click(card.querySelector("[data-testid='export-stamp']")!);
    expect(props.onExportStamp).toHaveBeenCalledWith("paid");
    expect(props.onSelectStamp).not.toHaveBeenCalled();
    fireEvent.mouseDown(card.querySelector("[data-testid='export-stamp']")!, { button: 0 });
    expect(props.onDragStart).not.toHaveBeenCalled();
  });

  it("an imported template is announced and its card drawn out, then the notice goes", () => {
    vi.useFakeTimers();
    try {
      const { props, rerender } = setup();
      expect(screen.getByTestId("palette-notice").textContent).toBe("");
      rerender(<StampPalette {...props} notice={{ id: "paid", text: "Imported \u201cPaid  in Full\u201d", seq: 1 }} />);
      expect(screen.getByRole("status").textContent).toBe("Imported \u201cPaid  in Full\u201d");
      expect(screen.getByTestId("stamp-paid-in-full").classList.contains("fresh")).toBe(true);
      expect(screen.getByTestId("stamp-approved").classList.contains("fresh")).toBe(false);
      act(() => vi.advanceTimersByTime(NOTICE_MS + 1));
      expect(screen.getByTestId("palette-notice").textContent).toBe("");
      expect(screen.getByTestId("stamp-paid-in-full").classList.contains("fresh")).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("StampPalette cards", () => {
  it("shows one card per template with its name, field labels and test id", () => {
    setup();
    const card = screen.getByTestId("stamp-approved");
    expect(card.textContent).toContain("Approved");
    expect(card.textContent).toContain("Date, By");
    expect(screen.getByTestId("stamp-paid-in-full")).toBeTruthy();
  });

  it("shows the hint when there is no template, and + creates", () => {
    const { props } = setup({ stamps: [] });
    expect(screen.getByText("Click + to create a stamp")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("Create new stamp"));
    expect(props.onCreateStamp).toHaveBeenCalledTimes(1);
  });

  it("a click arms the template, a click on the armed one disarms it", () => {
    const { props, rerender } = setup();
    fireEvent.click(screen.getByTestId("stamp-approved"));
    expect(props.onSelectStamp).toHaveBeenLastCalledWith(approved);
    rerender(<StampPalette {...props} armedStamp={approved} />);
    fireEvent.click(screen.getByTestId("stamp-approved"));
    expect(props.onSelectStamp).toHaveBeenLastCalledWith(null);
  });

  it("the armed card takes the template colour with alpha 15; without a colour it keeps the accent look", () => {
    const { props, rerender } = setup({ armedStamp: approved });
    const card = screen.getByTestId("stamp-approved");
    expect(card.classList.contains("armed")).toBe(true);
    expect(armedStyle(approved, true)).toEqual({ borderColor: "#22aa44", background: "#22aa4415" });
    expect(card.style.borderColor).toBe("rgb(34, 170, 68)");
    expect(card.getAttribute("style")).toContain("background");
    rerender(<StampPalette {...props} armedStamp={paid} />);
    const plain = screen.getByTestId("stamp-paid-in-full");
    expect(plain.classList.contains("armed")).toBe(true);
    expect(plain.getAttribute("style")).toBeNull();
    expect(screen.getByTestId("stamp-approved").classList.contains("armed")).toBe(false);
  });

  it("the edit button opens the editor and does not arm", () => {
    const { props } = setup();
    const edit = screen.getByTestId("stamp-approved").querySelector("button")!;
    expect(edit.dataset.tip).toBe("Edit stamp");
    fireEvent.mouseDown(edit, { button: 0 });
    fireEvent.click(edit);
    expect(props.onEditStamp).toHaveBeenCalledWith(approved);
    expect(props.onSelectStamp).not.toHaveBeenCalled();
    fireEvent.mouseMove(window, { clientX: 100, clientY: 100 });
    expect(props.onDragStart).not.toHaveBeenCalled();
  });
});

describe("StampPalette press and drag", () => {
  it.each([
    [5, 0, false],
    [0, 5, false],
    [6, 0, true],
    [0, -6, true],
  ])("a press that moves (%i, %i) starts a drag: %s", (dx, dy, drags) => {
    const { props } = setup();
    fireEvent.mouseDown(screen.getByTestId("stamp-approved"), { button: 0, clientX: 50, clientY: 60 });
    fireEvent.mouseMove(window, { clientX: 50 + dx, clientY: 60 + dy });
    if (drags) expect(props.onDragStart).toHaveBeenCalledWith(approved, 50, 60);
    else expect(props.onDragStart).not.toHaveBeenCalled();
    // once handed over (or released), the window is no longer watched
    fireEvent.mouseUp(window);
    fireEvent.mouseMove(window, { clientX: 500, clientY: 500 });
    expect(props.onDragStart).toHaveBeenCalledTimes(drags ? 1 : 0);
  });

  it("only the primary button presses", () => {
    const { props } = setup();
    fireEvent.mouseDown(screen.getByTestId("stamp-approved"), { button: 2, clientX: 0, clientY: 0 });
    fireEvent.mouseMove(window, { clientX: 50, clientY: 50 });
    expect(props.onDragStart).not.toHaveBeenCalled();
  });

  it("a drag released back over its own card does not arm it; the next plain click does", () => {
    const { props } = setup();
    const card = screen.getByTestId("stamp-approved");
    fireEvent.mouseDown(card, { button: 0, clientX: 50, clientY: 60 });
    fireEvent.mouseMove(window, { clientX: 80, clientY: 60 });
    fireEvent.mouseMove(window, { clientX: 50, clientY: 60 });
    fireEvent.mouseUp(card);
    fireEvent.click(card);
    expect(props.onDragStart).toHaveBeenCalledTimes(1);
    expect(props.onSelectStamp).not.toHaveBeenCalled();
    fireEvent.mouseDown(card, { button: 0, clientX: 50, clientY: 60 });
    fireEvent.mouseUp(card);
    fireEvent.click(card);
    expect(props.onSelectStamp).toHaveBeenCalledWith(approved);
  });
});

describe("StampPalette context menus", () => {
  it("a right click on a card opens the template menu; items act and close it", () => {
    const { props } = setup();
    fireEvent.contextMenu(screen.getByTestId("stamp-approved"), { clientX: 30, clientY: 40 });
    expect(menuLabels()).toEqual(["Edit", "Export", "Duplicate", "Move to Top", "Move Up", "Move Down", "Move to Bottom", "Delete"]);
    fireEvent.click(screen.getByText("Move Down"));
    expect(props.onMoveStamp).toHaveBeenCalledWith("approved", "down");
    expect(screen.queryByTestId("context-menu")).toBeNull();
    fireEvent.contextMenu(screen.getByTestId("stamp-approved"));
    fireEvent.click(screen.getByText("Export"));
    expect(props.onExportStamp).toHaveBeenCalledWith("approved");
  });

  it("deletes on the second click; the confirmation stays when the menu is reopened", () => {
    const { props } = setup();
    fireEvent.contextMenu(screen.getByTestId("stamp-approved"));
    fireEvent.click(screen.getByText("Delete"));
    expect(props.onDeleteStamp).not.toHaveBeenCalled();
    expect(screen.getByText("Confirm Delete?")).toBeTruthy();
    fireEvent.mouseDown(document.body); // a press outside closes it
    expect(screen.queryByTestId("context-menu")).toBeNull();
    fireEvent.contextMenu(screen.getByTestId("stamp-paid-in-full"));
    expect(screen.getByText("Delete")).toBeTruthy();
    fireEvent.mouseDown(document.body);
    fireEvent.contextMenu(screen.getByTestId("stamp-approved"));
    fireEvent.click(screen.getByText("Confirm Delete?"));
    expect(props.onDeleteStamp).toHaveBeenCalledWith("approved");
    expect(screen.queryByTestId("context-menu")).toBeNull();
  });

  it("the panel menu imports and resets in two steps; closing forgets the first step", () => {
    const { props, container } = setup();
    const panel = container.querySelector(".stamp-palette")!;
    fireEvent.contextMenu(panel);
    expect(menuLabels()).toEqual(["Import Stamp Template...", "Reset to Defaults"]);
    fireEvent.click(screen.getByText("Reset to Defaults"));
    expect(screen.getByText("Confirm Reset?")).toBeTruthy();
    fireEvent.mouseDown(document.body);
    fireEvent.contextMenu(container.querySelector(".stamp-palette-title")!);
    fireEvent.click(screen.getByText("Reset to Defaults"));
    expect(props.onResetStamps).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Confirm Reset?"));
    expect(props.onResetStamps).toHaveBeenCalledTimes(1);
    fireEvent.contextMenu(panel);
    fireEvent.click(screen.getByText("Import Stamp Template..."));
    expect(props.onImportStamp).toHaveBeenCalledTimes(1);
  });

  it("a right click on the Stamps text or the + button opens no menu", () => {
    setup();
    fireEvent.contextMenu(screen.getByText("Stamps"));
    fireEvent.contextMenu(screen.getByLabelText("Create new stamp"));
    expect(screen.queryByTestId("context-menu")).toBeNull();
  });

  it("a menu that would leave the window is moved back inside", () => {
    setup();
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      x: 0, y: 0, left: 0, top: 0, width: 180, height: 300, right: 180, bottom: 300, toJSON: () => ({}),
    } as DOMRect);
    fireEvent.contextMenu(screen.getByTestId("stamp-approved"), { clientX: window.innerWidth - 10, clientY: window.innerHeight - 10 });
    const menu = screen.getByTestId("context-menu");
    expect(menu.style.left).toBe(`${window.innerWidth - 184}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 304}px`);
    rect.mockRestore();
  });
});
