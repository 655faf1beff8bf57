// The document workflow in the whole frame: the unsaved-changes question on close and open,
// undo and redo from the menu, menus closed by presses on stamps, Escape, dialogs above the editor.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppFrame } from "../../src/frame/AppFrame";
import type { DocumentInfo } from "../../src/ipc/records";
import { approved, docInfo, paid } from "../helpers/documents";
import { installNative, type NativeMock } from "../helpers/nativeMock";

vi.mock("../../src/editor/EditorCanvas", () => ({ EditorCanvas: () => <div data-testid="canvas-stub" /> }));

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
});

const openFile = (path: string) =>
  (window as unknown as { __tutorial_open_file: (p: string) => Promise<DocumentInfo | null> }).__tutorial_open_file(path);

function setup(extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  native = installNative({
    get_stamps: () => [paid, approved],
    get_page: () => "UEFHRQ==",
    get_thumbnail: () => "VEhVTUI=",
    open_pdf_direct: (args) => docInfo(String(args.path)),
    get_field_values: () => ({}),
    save_field_values: () => null,
    get_app_version: () => "0.6.15",
    ...extra,
  });
  render(<AppFrame />);
  return native;
}

async function openWithStamps(n: number) {
  await act(async () => {
    await openFile("/docs/invoice.pdf");
  });
  await screen.findByTestId("page-container");
  for (let i = 0; i < n; i++) {
    fireEvent.click(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 200 + 100 * i });
  }
  expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(n);
}

const windowActions = () => native!.windowOps.mock.calls.map((c) => c[0]).filter((a) => a !== "menu_state" && a !== "first_page");

describe("closing and opening with unsaved stamps", () => {
  it("closes at once when nothing is unsaved", async () => {
    setup();
    await openWithStamps(0);
    await act(async () => native!.emit("menu-quit"));
    expect(screen.queryByTestId("save-changes-dialog")).toBeNull();
    expect(windowActions()).toContain("close");
  });

  it.each([
    ["menu-quit", "cancel", ["hold_close", "close_cancelled"], 1],
    ["menu-close", "discard", ["hold_close", "close"], 1],
  ])("%s with unsaved stamps asks; %s", async (event, answer, actions, left) => {
    setup();
    await openWithStamps(1);
    await act(async () => native!.emit(event));
    expect(screen.getByText("Save changes to “invoice.pdf”?")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByTestId(`save-changes-${answer}`));
    });
    expect(screen.queryByTestId("save-changes-dialog")).toBeNull();
    expect(windowActions().filter((a) => a !== "add_recent")).toEqual(actions);
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(left);
  });

  it("Save saves first and closes only once the file is written", async () => {
    let reply: unknown = null;
    setup({ save_document: () => reply });
    await openWithStamps(1);
    // The save dialog cancelled: the window stays.
    await act(async () => native!.emit("menu-quit"));
    await act(async () => {
      fireEvent.click(screen.getByTestId("save-changes-save"));
    });
    expect(windowActions().filter((a) => a !== "add_recent")).toEqual(["hold_close", "close_cancelled"]);
    // Saved: the window closes.
    reply = { path: "/docs/invoice-stamped.pdf", notices: [] };
    await act(async () => native!.emit("menu-quit"));
    await act(async () => {
      fireEvent.click(screen.getByTestId("save-changes-save"));
    });
    expect(windowActions().filter((a) => a !== "add_recent").slice(2)).toEqual(["hold_close", "close"]);
    expect(native!.calls("save_document")).toHaveLength(2);
  });

  it("opening a recent file asks first; Cancel keeps the document and its stamps", async () => {
    setup();
    await openWithStamps(2);
    await act(async () => native!.emit("menu-open-recent", { path: "/docs/other.pdf" }));
    expect(screen.getByTestId("save-changes-dialog")).toBeTruthy();
    await act(async () => {
      fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    });
    expect(screen.queryByTestId("save-changes-dialog")).toBeNull();
    expect(native!.calls("open_pdf_direct").map((a) => a.path)).toEqual(["/docs/invoice.pdf"]);
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(2);
    await act(async () => native!.emit("menu-open-recent", { path: "/docs/other.pdf" }));
    await act(async () => {
      fireEvent.click(screen.getByTestId("save-changes-discard"));
    });
    expect(native!.calls("open_pdf_direct").map((a) => a.path)).toEqual(["/docs/invoice.pdf", "/docs/other.pdf"]);
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
  });
});

describe("undo and redo from the menu", () => {
  it("undoes and redoes placing, and tells the menu what can be done", async () => {
    setup();
    await openWithStamps(2);
    const lastMenuState = () =>
      native!.windowOps.mock.calls.filter((c) => c[0] === "menu_state").pop()?.[1] as Record<string, boolean>;
    expect(lastMenuState()).toMatchObject({ undo: true, redo: false, save: true });
    await act(async () => native!.emit("menu-undo"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    await act(async () => native!.emit("menu-undo"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
    expect(lastMenuState()).toMatchObject({ undo: false, redo: true });
    expect(document.title).toBe("invoice.pdf – Vellumark");
    await act(async () => native!.emit("menu-redo"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    expect(document.title).toBe("*invoice.pdf – Vellumark");
  });

  it("a deleted stamp comes back with undo", async () => {
    setup();
    await openWithStamps(1);
    fireEvent.click(screen.getByLabelText("Remove stamp"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
    await act(async () => native!.emit("menu-undo"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
  });
});

describe("menus, keys and dialogs", () => {
  it("every tooltip is drawn by the page: no control carries a native title", async () => {
    setup();
    await openWithStamps(1);
    fireEvent.click(screen.getByLabelText("Settings"));
    expect(screen.getByTestId("stamp-rotate")).toBeTruthy(); // the stamp just placed is selected
    expect(document.querySelectorAll("[title]")).toHaveLength(0);
    const tips = [...document.querySelectorAll<HTMLElement>("[data-tip]")].map((el) => el.dataset.tip);
    expect(tips).toEqual(
      expect.arrayContaining(["Settings", "Remove stamp", "Rotate (Shift: steps of 15°). Keyboard: Alt+← / Alt+→", "Stamps on this page"]),
    );
  });

  it.each([["the stamp", ".stamp-overlay"], ["its ×", ".stamp-delete"]])(
    "a press on %s closes the open settings menu",
    async (_name, selector) => {
      setup();
      await openWithStamps(1);
      fireEvent.click(screen.getByLabelText("Settings"));
      expect(screen.getByText("About Vellumark")).toBeTruthy();
      fireEvent.mouseDown(document.querySelector(selector)!);
      expect(screen.queryByText("About Vellumark")).toBeNull();
    },
  );

  it("Escape closes the settings menu, then About, one at a time", async () => {
    setup();
    fireEvent.click(screen.getByLabelText("Settings"));
    fireEvent.click(screen.getByText("About Vellumark"));
    expect(screen.getByTestId("about-dialog")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("Settings"));
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByText("Send Feedback")).toBeNull();
    expect(screen.getByTestId("about-dialog")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByTestId("about-dialog")).toBeNull();
  });

  it("arrows nudge a selected stamp, Delete removes it", async () => {
    setup();
    await openWithStamps(1);
    const overlay = document.querySelector<HTMLElement>(".stamp-overlay")!;
    fireEvent.mouseDown(overlay);
    fireEvent.mouseUp(window);
    const left = parseFloat(overlay.style.left);
    fireEvent.keyDown(overlay, { key: "ArrowRight", shiftKey: true });
    expect(parseFloat(document.querySelector<HTMLElement>(".stamp-overlay")!.style.left)).toBeCloseTo(left + 10, 6);
    fireEvent.keyDown(document.querySelector(".stamp-overlay")!, { key: "Delete" });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
  });

  it("Escape closes the template editor when nothing in it changed", async () => {
    setup();
    fireEvent.contextMenu(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByText("Edit"));
    expect(await screen.findByTestId("stamp-editor")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByTestId("stamp-editor")).toBeNull();
  });

  it("Contact Support while the editor is open shows the feedback form above it", async () => {
    setup();
    fireEvent.contextMenu(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByText("Edit"));
    expect(await screen.findByTestId("stamp-editor")).toBeTruthy();
    await act(async () => native!.emit("menu-contact-support"));
    const overlay = screen.getByTestId("feedback-dialog").parentElement!;
    expect(overlay.className).toContain("above-editor");
  });
});

describe("the palette from the keyboard", () => {
  it("cards take the focus; Enter places, Space arms", async () => {
    setup();
    await openWithStamps(0);
    const card = await screen.findByTestId("stamp-paid");
    expect(card.tabIndex).toBe(0);
    card.focus();
    fireEvent.keyDown(card, { key: "Enter" });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    fireEvent.keyDown(screen.getByTestId("stamp-approved-by"), { key: " " });
    expect(screen.getByText("Click page to place: Approved By")).toBeTruthy();
  });
});

describe("a selected stamp's handles and its menu", () => {
  const overlay = () => document.querySelector<HTMLElement>(".stamp-overlay")!;
  const shown = () => {
    const s = overlay().style;
    return [s.left, s.top, s.width, s.height, s.transform];
  };
  const dragHandle = (testId: string, to: { x: number; y: number }, shiftKey = false) => {
    fireEvent.mouseDown(screen.getByTestId(testId), { button: 0, clientX: 0, clientY: 0 });
    fireEvent.mouseMove(window, { clientX: to.x, clientY: to.y, shiftKey });
    fireEvent.mouseUp(window, { clientX: to.x, clientY: to.y, shiftKey });
  };

  // "Paid" (200 × 40) clicked at (300, 200) at 100 %: shown at (200, 160), 200 × 40 pixels.
  it.each([
    ["the lower right corner, aspect kept", "stamp-resize-se", { x: 500, y: 220 }, false, ["200px", "160px", "300px", "60px", ""]],
    ["the lower right corner with Shift, free", "stamp-resize-se", { x: 500, y: 280 }, true, ["200px", "160px", "300px", "120px", ""]],
    ["the upper left corner, aspect kept", "stamp-resize-nw", { x: 0, y: 120 }, false, ["0px", "120px", "400px", "80px", ""]],
    ["the turn handle, to the right of the middle", "stamp-rotate", { x: 500, y: 180 }, false, ["200px", "160px", "200px", "40px", "rotate(90deg)"]],
  ])("%s: one undo step", async (_name, handle, to, shift, after) => {
    setup();
    await openWithStamps(1);
    fireEvent.keyDown(overlay(), { key: "Escape" });
    expect(screen.queryByTestId(handle)).toBeNull(); // not selected: no handles
    fireEvent.mouseDown(overlay(), { clientX: 250, clientY: 170 });
    fireEvent.mouseUp(window);
    expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
    dragHandle(handle, to, shift);
    expect(shown()).toEqual(after);
    await act(async () => native!.emit("menu-undo"));
    expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
  });

  it("Alt and the arrows resize and turn it; a quick run of presses is one undo step", async () => {
    let now = 1_000_000;
    const clock = vi.spyOn(Date, "now").mockImplementation(() => now);
    try {
      setup();
      await openWithStamps(1);
      const press = (key: string, extra: { altKey?: boolean; shiftKey?: boolean } = {}) => {
        fireEvent.keyDown(overlay(), { key, ...extra });
        now += 80;
      };
      const width = () => parseFloat(overlay().style.width);
      press("ArrowUp", { altKey: true });
      press("ArrowUp", { altKey: true });
      press("ArrowUp", { altKey: true });
      expect(width()).toBeCloseTo(200 * 1.01 ** 3, 6);
      expect(overlay().style.height).toBe(`${40 * 1.01 ** 3}px`);
      press("ArrowDown", { altKey: true }); // the same run: smaller is still resizing
      expect(width()).toBeCloseTo(200 * 1.01 ** 2, 6);
      press("ArrowRight", { altKey: true, shiftKey: true });
      press("ArrowRight", { altKey: true });
      expect(overlay().style.transform).toBe("rotate(16deg)");
      now += 1500; // a pause: the next turn is a step of its own
      press("ArrowLeft", { altKey: true });
      expect(overlay().style.transform).toBe("rotate(15deg)");
      press("ArrowRight"); // a nudge: a step of its own as well
      press("ArrowRight");
      await act(async () => native!.emit("menu-undo"));
      expect(overlay().style.transform).toBe("rotate(15deg)");
      await act(async () => native!.emit("menu-undo"));
      expect(overlay().style.transform).toBe("rotate(16deg)");
      await act(async () => native!.emit("menu-undo"));
      expect(overlay().style.transform).toBe("");
      expect(width()).toBeCloseTo(200 * 1.01 ** 2, 6);
      await act(async () => native!.emit("menu-undo"));
      expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
      // Ctrl with the arrows belongs to others: the stamp stays as it is.
      fireEvent.keyDown(overlay(), { key: "ArrowUp", altKey: true, ctrlKey: true });
      expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
    } finally {
      clock.mockRestore();
    }
  });

  it("a stamp placed by a click takes the keys at once; the Edit menu's items do one step each", async () => {
    setup();
    await openWithStamps(1);
    expect(document.activeElement).toBe(overlay());
    fireEvent.keyDown(document.activeElement!, { key: "ArrowUp", altKey: true, shiftKey: true });
    expect(overlay().style.width).toBe(`${200 * 1.1}px`);
    const menuState = () =>
      native!.windowOps.mock.calls.filter((c) => c[0] === "menu_state").pop()?.[1] as Record<string, boolean>;
    expect(menuState()).toMatchObject({ reshape: true });
    await act(async () => native!.emit("menu-stamp-turn-left"));
    expect(overlay().style.transform).toBe("rotate(-1deg)");
    await act(async () => native!.emit("menu-stamp-smaller"));
    expect(parseFloat(overlay().style.width)).toBeCloseTo((200 * 1.1) / 1.01, 6);
    await act(async () => native!.emit("menu-undo"));
    expect(overlay().style.width).toBe(`${200 * 1.1}px`);
    fireEvent.keyDown(overlay(), { key: "Escape" });
    expect(menuState()).toMatchObject({ reshape: false });
    await act(async () => native!.emit("menu-stamp-larger")); // nothing selected: nothing changes
    expect(overlay().style.width).toBe(`${200 * 1.1}px`);
  });

  it("the handles tell their keys", async () => {
    setup();
    await openWithStamps(1);
    expect(screen.getByTestId("stamp-resize-se").getAttribute("data-tip")).toMatch(/Alt\+↑ \/ Alt\+↓/);
    expect(screen.getByTestId("stamp-rotate").getAttribute("data-tip")).toMatch(/Alt\+← \/ Alt\+→/);
  });

  it("a click on the page beside it, with nothing to place, lets it go", async () => {
    setup();
    await openWithStamps(1);
    expect(overlay().classList.contains("selected")).toBe(true); // the stamp just placed
    // A press and release on the stamp itself keeps it selected.
    fireEvent.mouseDown(overlay(), { clientX: 250, clientY: 170 });
    fireEvent.mouseUp(window);
    fireEvent.click(overlay(), { clientX: 250, clientY: 170 });
    expect(overlay().classList.contains("selected")).toBe(true);
    fireEvent.mouseDown(screen.getByTestId("page-container"), { clientX: 500, clientY: 600 });
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 500, clientY: 600 });
    expect(overlay().classList.contains("selected")).toBe(false);
    expect(screen.queryByTestId("stamp-rotate")).toBeNull();
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
  });

  it("Edit ▸ Duplicate to Pages… is on while a stamp is selected and asks about that stamp", async () => {
    setup();
    await openWithStamps(1);
    const menuState = () =>
      native!.windowOps.mock.calls.filter((c) => c[0] === "menu_state").pop()?.[1] as Record<string, boolean>;
    expect(menuState()).toMatchObject({ duplicate: true }); // the stamp just placed is selected
    fireEvent.keyDown(overlay(), { key: "Escape" });
    expect(menuState()).toMatchObject({ duplicate: false });
    await act(async () => native!.emit("menu-duplicate"));
    expect(screen.queryByTestId("duplicate-dialog")).toBeNull();
    fireEvent.mouseDown(overlay(), { clientX: 250, clientY: 170 });
    fireEvent.mouseUp(window);
    await act(async () => native!.emit("menu-duplicate"));
    expect(screen.getByTestId("duplicate-dialog")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByTestId("duplicate-dialog")).toBeNull();
  });

  it("a right-button press selects the stamp and opens its menu without moving it", async () => {
    setup();
    await openWithStamps(1);
    fireEvent.keyDown(overlay(), { key: "Escape" });
    fireEvent.mouseDown(overlay(), { button: 2, clientX: 250, clientY: 170 });
    fireEvent.contextMenu(overlay(), { button: 2, clientX: 250, clientY: 170 });
    // The release may never come (the menu is up); the pointer goes to the menu.
    fireEvent.mouseMove(window, { clientX: 340, clientY: 185 });
    expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
    expect(overlay().classList.contains("selected")).toBe(true);
    expect(screen.getByTestId("stamp-menu-duplicate")).toBeTruthy();
  });

  it("Duplicate to Pages… from the stamp's menu copies it to every other page as one step", async () => {
    setup();
    await act(async () => {
      await openFile("/docs/three.pdf");
    });
    fireEvent.click(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 200 });
    fireEvent.contextMenu(overlay(), { clientX: 250, clientY: 170 });
    fireEvent.click(screen.getByTestId("stamp-menu-duplicate"));
    expect(screen.queryByTestId("context-menu")).toBeNull();
    expect(screen.getByTestId("duplicate-summary").textContent).toBe("1 copy: page 2.");
    fireEvent.click(screen.getByTestId("duplicate-list"));
    fireEvent.change(screen.getByTestId("duplicate-pages"), { target: { value: "5" } });
    expect(screen.getByTestId("duplicate-summary").textContent).toBe("Page 5 is past the last page (2)");
    expect((screen.getByTestId("duplicate-submit") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId("duplicate-all"));
    fireEvent.click(screen.getByTestId("duplicate-submit"));
    expect(screen.queryByTestId("duplicate-dialog")).toBeNull();
    fireEvent.click(screen.getByTestId("page-next"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    expect(shown()).toEqual(["200px", "160px", "200px", "40px", ""]);
    await act(async () => native!.emit("menu-undo"));
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
  });
});
