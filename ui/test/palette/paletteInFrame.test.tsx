import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { StampTemplate } from "../../src/editor/types";
import { approved, paid } from "../helpers/documents";
import { installNative, type NativeMock } from "../helpers/nativeMock";

// The canvas needs a real 2-D context; it is not what these tests are about.
vi.mock("../../src/editor/EditorCanvas", () => ({ EditorCanvas: () => <div data-testid="canvas-stub" /> }));
const { AppFrame } = await import("../../src/frame/AppFrame");

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
});

function library(extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  let stamps: StampTemplate[] = [paid, approved];
  return installNative({
    get_stamps: () => stamps,
    save_stamp_template: (a) => {
      const t = a.template as StampTemplate;
      stamps = [...stamps.filter((s) => s.id !== t.id), t];
      return null;
    },
    set_stamp_order: () => null,
    delete_stamp_template: (a) => {
      stamps = stamps.filter((s) => s.id !== a.id);
      return null;
    },
    ...extra,
  });
}

const names = () => Array.from(document.querySelectorAll(".stamp-card-name")).map((e) => e.textContent);

describe("the palette in the frame", () => {
  it("+ opens the editor on a new template; Save stores it first in the order and reloads", async () => {
    native = library();
    render(<AppFrame />);
    await screen.findByTestId("stamp-paid");
    await act(async () => fireEvent.click(screen.getByLabelText("Create new stamp")));
    await screen.findByText("Edit Stamp: New Stamp");
    expect(native.calls("save_stamp_template")).toEqual([]);
    await act(async () => fireEvent.click(screen.getByTestId("editor-save")));
    await waitFor(() => expect(screen.queryByTestId("stamp-editor")).toBeNull());
    const saved = native.calls("save_stamp_template")[0].template as StampTemplate;
    expect(saved.id).toMatch(/^custom_\d+$/);
    expect(native.calls("set_stamp_order")).toEqual([{ order: [saved.id, "paid", "approved"] }]);
    expect(native.calls("get_stamps").length).toBe(2);
    expect(screen.getByTestId("stamp-new-stamp")).toBeTruthy();
  });

  it.each(["Create new stamp", "duplicate"])("%s then Cancel leaves no template behind", async (how) => {
    native = library();
    render(<AppFrame />);
    const card = await screen.findByTestId("stamp-paid");
    if (how === "duplicate") {
      fireEvent.contextMenu(card);
      await act(async () => fireEvent.click(screen.getByText("Duplicate")));
    } else {
      await act(async () => fireEvent.click(screen.getByLabelText(how)));
    }
    await screen.findByTestId("stamp-editor");
    await act(async () => fireEvent.click(screen.getByTestId("editor-cancel")));
    expect(screen.queryByTestId("stamp-editor")).toBeNull();
    expect(native.calls("save_stamp_template")).toEqual([]);
    expect(native.calls("set_stamp_order")).toEqual([]);
    expect(names()).toEqual(["Paid", "Approved By"]);
  });

  it("editor save stores the edited template and closes; a failure keeps the editor open with the toast", async () => {
    let fail = true;
    native = library({
      save_stamp_template: () => {
        if (fail) throw new Error("Failed to save stamps: disk full");
        return null;
      },
    });
    render(<AppFrame />);
    const edit = (await screen.findByTestId("stamp-paid")).querySelector("button")!;
    fireEvent.click(edit);
    fireEvent.change(screen.getByTestId("template-name"), { target: { value: "Paid Now" } });
    await act(async () => fireEvent.click(screen.getByTestId("editor-save")));
    expect(screen.getByTestId("error-toast").textContent).toBe("Failed to save stamps: disk full");
    expect(screen.getByText("Edit Stamp: Paid Now")).toBeTruthy();
    fail = false;
    await act(async () => fireEvent.click(screen.getByTestId("editor-save")));
    await waitFor(() => expect(screen.queryByTestId("stamp-editor")).toBeNull());
    expect(native.calls("save_stamp_template").slice(-1)[0].template).toMatchObject({ id: "paid", name: "Paid Now", width: 200, height: 40 });
  });

  it("reorders without a reload; a failed reorder keeps the old order", async () => {
    let fail = false;
    native = library({
      set_stamp_order: () => {
        if (fail) throw new Error("Failed to write order: x");
        return null;
      },
    });
    render(<AppFrame />);
    await screen.findByTestId("stamp-paid");
    const reloads = native.calls("get_stamps").length;
    fireEvent.contextMenu(screen.getByTestId("stamp-paid"));
    await act(async () => fireEvent.click(screen.getByText("Move Down")));
    expect(names()).toEqual(["Approved By", "Paid"]);
    expect(native.calls("get_stamps").length).toBe(reloads);
    fail = true;
    fireEvent.contextMenu(screen.getByTestId("stamp-paid"));
    await act(async () => fireEvent.click(screen.getByText("Move to Top")));
    expect(names()).toEqual(["Approved By", "Paid"]);
    expect(screen.getByTestId("error-toast").textContent).toBe("Failed to write order: x");
  });

  it("deletes after the confirmation and reloads", async () => {
    native = library();
    render(<AppFrame />);
    await screen.findByTestId("stamp-paid");
    fireEvent.contextMenu(screen.getByTestId("stamp-paid"));
    fireEvent.click(screen.getByText("Delete"));
    await act(async () => fireEvent.click(screen.getByText("Confirm Delete?")));
    expect(native.calls("delete_stamp_template")).toEqual([{ id: "paid" }]);
    await waitFor(() => expect(names()).toEqual(["Approved By"]));
  });
});
