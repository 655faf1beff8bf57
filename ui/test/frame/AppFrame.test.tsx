import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppFrame } from "../../src/frame/AppFrame";
import type { DocumentInfo } from "../../src/ipc/records";
import { approved, certifiedDocInfo, docInfo, paid } from "../helpers/documents";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";
import { resetPreferencesForTest } from "../../src/preferences/store";
import { stubScreenScale } from "../helpers/screenScale";

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
  vi.useRealTimers();
  resetPreferencesForTest();
});

type HookWindow = Window & {
  __tutorial_open_file: (path: string) => Promise<DocumentInfo | null>;
  __tutorial_invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown>;
  __tutorial_reload_stamps: () => Promise<void>;
};
const hooks = () => window as unknown as HookWindow;

function baseHandlers(extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return {
    get_stamps: () => [paid, approved],
    get_page: () => "UEFHRQ==",
    get_thumbnail: () => "VEhVTUI=",
    open_pdf_direct: (args: Record<string, unknown>) => docInfo(String(args.path)),
    get_field_values: () => ({}),
    save_field_values: () => null,
    ...extra,
  };
}

async function openViaHook(path: string) {
  await act(async () => {
    await hooks().__tutorial_open_file(path);
  });
  await screen.findByTestId("page-container");
}

describe("AppFrame", () => {
  it("tells the window the first page's shape again when the window moves to a screen of another scale", async () => {
    const moveToScale = stubScreenScale(1);
    try {
      native = installNative(baseHandlers());
      render(<AppFrame />);
      const shapes = () => native!.windowOps.mock.calls.filter((c) => c[0] === "first_page").map((c) => c[1]);
      await waitFor(() => expect(shapes()).toContainEqual({ scale: 1, format: "png", hideOwnStamps: true }));
      await act(async () => moveToScale(2));
      expect(shapes().slice(-1)[0]).toEqual({ scale: 2, format: "png", hideOwnStamps: true });
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("asks for a new document's page 1 in an update of its own: the rail's entries come after", async () => {
    const railAtRequest: (string | null)[] = [];
    native = installNative(
      baseHandlers({
        get_page: (args) => {
          if (args.path === "/docs/b.pdf") {
            railAtRequest.push(document.querySelector("[data-testid^='thumbnail-']")?.getAttribute("data-testid") ?? null);
          }
          return "UEFHRQ==";
        },
      }),
    );
    render(<AppFrame />);
    await openViaHook("/docs/a.pdf");
    expect(screen.getByTestId("thumbnail-0")).toBeTruthy();
    await openViaHook("/docs/b.pdf");
    expect(railAtRequest).toEqual([null]);
    // Then the rail of the new document, with its entries.
    await waitFor(() => expect(screen.getByTestId("thumbnail-1")).toBeTruthy());
    expect(screen.queryByTestId("rail-coming")).toBeNull();
  });

  it("opens each document at the default zoom: page 1 asked for once, in the shape the window was told", async () => {
    native = installNative(
      baseHandlers({ get_settings: () => ({ date_format: "locale", default_zoom: 1.5, theme: "system" }) }),
    );
    render(<AppFrame />);
    await waitFor(() =>
      expect(native!.windowOps).toHaveBeenCalledWith("first_page", { scale: 1.5, format: "png", hideOwnStamps: true }),
    );
    await openViaHook("/docs/a.pdf");
    fireEvent.click(screen.getByTestId("zoom-in"));
    await waitFor(() => expect(native!.calls("get_page").filter((a) => a.path === "/docs/a.pdf").length).toBe(2));
    const zoomed = native.calls("get_page").slice(-1)[0].scale as number;
    expect(zoomed).toBeGreaterThan(1.5);
    await openViaHook("/docs/b.pdf");
    await waitFor(() => expect(screen.getByTestId("page-container").style.width).toBe(`${612 * 1.5}px`));
    // Never first at the previous document's zoom.
    expect(native.calls("get_page").filter((a) => a.path === "/docs/b.pdf")).toEqual([
      { path: "/docs/b.pdf", pageIndex: 0, scale: 1.5, hideOwnStamps: true },
    ]);
  });

  it("publishes the hooks, tells the window it is ready and lists the templates", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await screen.findByTestId("stamp-approved-by");
    expect(native.ready).toHaveBeenCalledTimes(1);
    await expect(hooks().__tutorial_invoke("get_stamps")).resolves.toHaveLength(2);
    expect(screen.getByTestId("open-pdf")).toBeTruthy();
    expect(screen.queryByTestId("save-as")).toBeNull();
  });

  it("keeps an error until it is dismissed; a newer error replaces it", async () => {
    vi.useFakeTimers();
    let n = 0;
    native = installNative(
      baseHandlers({
        get_stamps: () => {
          n += 1;
          throw new Error(`Failed to read stamps: ${n}`);
        },
      }),
    );
    render(<AppFrame />);
    await act(async () => {});
    expect(screen.getByTestId("error-toast").textContent).toBe("Failed to read stamps: 1");
    await act(async () => {
      vi.advanceTimersByTime(3000);
      await hooks().__tutorial_reload_stamps();
    });
    expect(screen.getByTestId("error-toast").textContent).toBe("Failed to read stamps: 2");
    await act(async () => {
      vi.advanceTimersByTime(60_000);
    });
    expect(screen.getByTestId("error-toast").textContent).toBe("Failed to read stamps: 2");
    fireEvent.click(screen.getByLabelText("Dismiss"));
    expect(screen.queryByTestId("error-toast")).toBeNull();
  });

  it("guards the header buttons while busy and while no stamp is placed", async () => {
    const pending = deferred<string | null>();
    native = installNative(baseHandlers({ choose_pdf: () => pending.promise }));
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    const saveAs = screen.getByTestId("save-as") as HTMLButtonElement;
    const flatten = screen.getByTestId("flatten-save") as HTMLButtonElement;
    expect(saveAs.disabled).toBe(true);
    expect(flatten.disabled).toBe(true);

    fireEvent.click(screen.getByTestId("open-pdf"));
    expect((screen.getByTestId("open-pdf") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("loading-bar")).toBeTruthy();
    await act(async () => pending.resolve(null));
    expect((screen.getByTestId("open-pdf") as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByTestId("loading-bar")).toBeNull();
  });

  it("places a stamp by a click, then saves it as a SaveStamp in points", async () => {
    native = installNative(baseHandlers({ save_document: () => ({ path: "/out/a-stamped.pdf", notices: [] }) }));
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    expect(document.title).toBe("a.pdf – Vellumark");
    fireEvent.click(await screen.findByTestId("stamp-approved-by"));
    expect(screen.getByText("Click page to place: Approved By")).toBeTruthy();
    // jsdom lays nothing out: the container's rectangle starts at (0, 0).
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 306, clientY: 396 });
    const input = (await screen.findByTestId("field-by")) as HTMLInputElement;
    expect(input.value).toBe("Me");
    fireEvent.change(input, { target: { value: "Ann" } });
    fireEvent.click(screen.getByTestId("place-stamp"));
    expect(native.calls("save_field_values")).toEqual([{ values: { by: "Ann" } }]);
    expect(screen.queryByText(/Click page to place/)).toBeNull();
    expect(document.title).toBe("*a.pdf – Vellumark");

    // The stamp counts on any page: go to page 2 and save from there.
    fireEvent.click(screen.getByTestId("page-next"));
    const saveAs = screen.getByTestId("save-as") as HTMLButtonElement;
    expect(saveAs.disabled).toBe(false);
    await act(async () => {
      fireEvent.click(saveAs);
    });
    const [call] = native.calls("save_document");
    expect(call).toMatchObject({ sourcePath: "/a.pdf", flatten: false, destination: "", replaceStamps: true, stampPages: [] });
    const stamps = call.stamps as Record<string, unknown>[];
    expect(stamps).toHaveLength(1);
    expect(stamps[0]).toMatchObject({
      template_id: "approved",
      template_name: "Approved By",
      page_index: 0,
      x: 206,
      y: 396,
      width: 200,
      height: 64,
      fields: { by: "Ann" },
      rotation: null,
    });
    expect("id" in stamps[0]).toBe(false);
    // Saved: the written file is the open document now, the mark goes, the message says where,
    // the file joins the recent ones.
    expect(native.calls("open_pdf_direct").slice(-1)).toEqual([{ path: "/out/a-stamped.pdf" }]);
    expect(document.title).toBe("a-stamped.pdf – Vellumark");
    expect(screen.getByTestId("notice-toast").textContent).toContain("Saved to /out/a-stamped.pdf");
    expect(native.windowOps).toHaveBeenCalledWith("add_recent", { path: "/out/a-stamped.pdf" });
    fireEvent.click(screen.getByText("Open Folder"));
    expect(native.windowOps).toHaveBeenCalledWith("open_folder", { path: "/out/a-stamped.pdf" });

    // Ctrl+S now saves to the same file without asking.
    await act(async () => native!.emit("menu-save"));
    expect(native.calls("save_document")[1]).toMatchObject({ destination: "/out/a-stamped.pdf", flatten: false });
  });

  it("reports a save failure naming the file and keeps the stamps", async () => {
    native = installNative(
      baseHandlers({
        save_document: () => {
          throw new Error("Failed to write PDF: read-only");
        },
      }),
    );
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    fireEvent.click(await screen.findByTestId("stamp-paid"));
    // A template without fields is placed at once by the click.
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 300 });
    expect(screen.queryByTestId("place-stamp")).toBeNull();
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    await act(async () => {
      fireEvent.click(screen.getByTestId("flatten-save"));
    });
    expect(native.calls("save_document")[0]).toMatchObject({ flatten: true, destination: "" });
    expect(screen.getByTestId("error-toast").textContent).toBe("Could not save a.pdf: Failed to write PDF: read-only");
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    expect(document.title).toBe("*a.pdf – Vellumark");
  });

  it.each([
    ["Cancel", true],
    ["Continue Anyway", false],
  ])("a certified document answered with %s", async (answer, readOnly) => {
    native = installNative(
      baseHandlers({
        choose_pdf: () => "/signed.pdf",
        open_pdf_direct: (args) => (args.path === "/signed.pdf" ? certifiedDocInfo("/signed.pdf", 3) : docInfo(String(args.path))),
      }),
    );
    render(<AppFrame />);
    await openViaHook("/first.pdf");
    fireEvent.click(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 300 });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    // Unsaved stamps: the question comes first.
    fireEvent.click(screen.getByTestId("open-pdf"));
    expect(screen.getByText("Save changes to “first.pdf”?")).toBeTruthy();
    expect(native.calls("choose_pdf")).toHaveLength(0);
    await act(async () => {
      fireEvent.click(screen.getByTestId("save-changes-discard"));
    });
    expect(screen.getByText("Digitally Signed PDF")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByText(answer));
    });
    expect(screen.queryByText("Digitally Signed PDF")).toBeNull();
    // Either answer shows the signed document; Cancel for viewing only.
    expect(screen.getByTestId("page-indicator").textContent).toBe("1 / 3");
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
    const pages = native.calls("get_page");
    expect(pages[pages.length - 1].path).toBe("/signed.pdf");
    expect(screen.getByTestId("signed-badge").textContent).toBe(readOnly ? "Signed · view only" : "Signed");
    fireEvent.click(screen.getByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 300 });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(readOnly ? 0 : 1);
    const saveAs = screen.getByTestId("save-as") as HTMLButtonElement;
    expect(saveAs.disabled).toBe(readOnly);
    expect(saveAs.parentElement?.dataset.tip ?? "").toMatch(readOnly ? /viewing only/ : /^$/);
  });

  it.each([
    ["Save As", "save-as", {}, null],
    ["Flatten & Save", "flatten-save", {}, "Flatten Anyway"],
    ["Save As", "save-as", { save_rewrites_file: true }, "Save Anyway"],
    ["Save As", "save-as", { stamps_break_certification: true }, "Save Anyway"],
  ])("%s of a signed document %# warns only where signatures break", async (_, button, extra, confirm) => {
    const command = "save_document";
    native = installNative(
      baseHandlers({
        open_pdf_direct: () => ({ ...docInfo("/s.pdf", 1, true), ...extra }),
        save_document: () => ({ path: "/out.pdf", notices: [] }),
      }),
    );
    render(<AppFrame />);
    await act(async () => {
      await hooks().__tutorial_open_file("/s.pdf");
    });
    fireEvent.click(await screen.findByTestId("stamp-paid"));
    fireEvent.click(screen.getByTestId("page-container"), { clientX: 300, clientY: 300 });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(1);
    await act(async () => {
      fireEvent.click(screen.getByTestId(button));
    });
    if (confirm === null) {
      expect(screen.queryByTestId("signature-warning")).toBeNull();
      expect(native.calls(command)).toHaveLength(1);
      return;
    }
    expect(screen.getByTestId("signature-warning")).toBeTruthy();
    expect(native.calls(command)).toHaveLength(0);
    await act(async () => {
      fireEvent.click(screen.getByText("Cancel"));
    });
    expect(screen.queryByTestId("signature-warning")).toBeNull();
    expect(native.calls(command)).toHaveLength(0);
    await act(async () => {
      fireEvent.click(screen.getByTestId(button));
    });
    await act(async () => {
      fireEvent.click(screen.getByText(confirm));
    });
    expect(native.calls(command)).toHaveLength(1);
  });

  it("the automation hook loads a signed document without the warning", async () => {
    native = installNative(baseHandlers({ open_pdf_direct: () => docInfo("/s.pdf", 1, true) }));
    render(<AppFrame />);
    let result: DocumentInfo | null = null;
    await act(async () => {
      result = await hooks().__tutorial_open_file("/s.pdf");
    });
    expect(result).toMatchObject({ path: "/s.pdf", has_digital_signatures: true });
    expect(screen.queryByText("Digitally Signed PDF")).toBeNull();
    await screen.findByTestId("page-container");
  });

  it.each([
    ["/plain.pdf", false, "loads"],
    ["/certified.pdf", true, "warns"],
  ])("a file given at start (%s) %s like a dialog open", async (path, signed) => {
    native = installNative(
      baseHandlers({ open_pdf_direct: () => (signed ? certifiedDocInfo(path, 1) : docInfo(path, 1, true)) }),
    );
    render(<AppFrame />);
    const w = window as unknown as { __vellumark_open_at_start: (p: string) => Promise<void> };
    await act(async () => {
      await w.__vellumark_open_at_start(path);
    });
    expect(native.calls("open_pdf_direct")).toEqual([{ path }]);
    expect(screen.queryByText("Digitally Signed PDF") !== null).toBe(signed);
    expect(screen.queryByText("Open a PDF to get started") === null).toBe(!signed);
  });

  it("shows a failure to open a file given at start", async () => {
    native = installNative(
      baseHandlers({
        open_pdf_direct: () => {
          throw new Error("Failed to load PDF: not a PDF");
        },
      }),
    );
    render(<AppFrame />);
    const w = window as unknown as { __vellumark_open_at_start: (p: string) => Promise<void> };
    await act(async () => {
      await w.__vellumark_open_at_start("/x.txt");
    });
    expect(screen.getByTestId("error-toast").textContent).toBe("Could not open x.txt: Failed to load PDF: not a PDF");
  });

  it.each([
    ["chosen in the open dialog, by its name", "Open PDF", { choose_pdf: () => "/docs/broken.pdf" }, "Could not open broken.pdf: Failed to load PDF: not a PDF"],
    ["the open dialog gave as an address it refuses", "Open PDF", { choose_pdf: () => { throw new Error("Invalid file URL"); } }, "Invalid file URL"],
  ])("shows a failure to open a file %s", async (_how, button, handlers, text) => {
    native = installNative(
      baseHandlers({
        ...handlers,
        open_pdf_direct: () => {
          throw new Error("Failed to load PDF: not a PDF");
        },
      }),
    );
    render(<AppFrame />);
    await act(async () => {
      fireEvent.click(screen.getByText(button));
    });
    await waitFor(() => expect(screen.getByTestId("error-toast").textContent).toBe(text));
    expect(screen.queryByTestId("loading-bar")).toBeNull();
  });

  it.each([
    ["given at start", (w: Window) => (w as unknown as { __vellumark_open_at_start: (p: string) => Promise<void> }).__vellumark_open_at_start("/docs/locked.pdf")],
    ["chosen in the open dialog", () => fireEvent.click(screen.getByText("Open PDF"))],
  ])("asks for the password of a locked file %s with the dialog alone, no message beside it", async (_how, open) => {
    // The core asks first (its event), then the open fails with its password text.
    const locked = () => {
      native!.emit("document-password-needed", { path: "/docs/locked.pdf" });
      throw new Error("Failed to open PDF: Password required or incorrect password");
    };
    native = installNative(baseHandlers({ open_pdf_direct: locked, choose_pdf: () => "/docs/locked.pdf" }));
    render(<AppFrame />);
    await act(async () => {
      await open(window);
    });
    expect(screen.getByTestId("password-dialog").textContent).toContain("“locked.pdf” is protected");
    expect(screen.queryByTestId("error-toast")).toBeNull();
  });

  it("opens the feedback dialog on the support menu event and from the settings menu", async () => {
    native = installNative(baseHandlers({ get_app_version: () => "0.6.15" }));
    const { unmount } = render(<AppFrame />);
    await act(async () => native!.emit("menu-contact-support"));
    expect(screen.getByText("Send Feedback", { selector: ".dialog-title" })).toBeTruthy();
    fireEvent.click(screen.getByText("Cancel"));
    fireEvent.click(screen.getByLabelText("Settings"));
    fireEvent.click(screen.getByText("About Vellumark"));
    await waitFor(() => expect(screen.getByText("You're up to date")).toBeTruthy());
    expect(screen.queryByText("Send Feedback", { selector: ".settings-item" })).toBeNull();
    unmount();
    expect(native.listeners.get("menu-contact-support")!.size).toBe(0);
  });

  it("closes the settings dropdown on a press outside it", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await screen.findByTestId("stamp-paid");
    fireEvent.click(screen.getByLabelText("Settings"));
    expect(screen.getByText("About Vellumark")).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByText("About Vellumark")).toBeNull();
  });
});

describe("AppFrame palette drag", () => {
  function placeContainerAt(left: number, top: number, width: number, height: number, clipRight = 5000) {
    const container = screen.getByTestId("page-container");
    container.getBoundingClientRect = () =>
      ({ left, top, right: left + width, bottom: top + height, width, height, x: left, y: top }) as DOMRect;
    // The scrolling area shows the page up to x = clipRight (the palette's left edge).
    const right = clipRight;
    container.parentElement!.getBoundingClientRect = () =>
      ({ left: 0, top: 0, right, bottom: 2000, width: right, height: 2000, x: 0, y: 0 }) as DOMRect;
  }

  it("follows the pointer, highlights the page and places a template without fields on release", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    placeContainerAt(100, 50, 612, 792);
    const card = await screen.findByTestId("stamp-paid");
    fireEvent.mouseDown(card, { button: 0, clientX: 1000, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 990, clientY: 100 });
    expect(document.querySelector(".drag-preview")).not.toBeNull();
    expect(document.body.style.userSelect).toBe("none");
    fireEvent.mouseMove(window, { clientX: 406, clientY: 446 });
    expect(screen.getByTestId("page-container").className).toContain("drag-over");
    fireEvent.mouseUp(window, { clientX: 406, clientY: 446 });
    expect(document.querySelector(".drag-preview")).toBeNull();
    expect(document.body.style.userSelect).toBe("");
    expect(screen.queryByTestId("place-stamp")).toBeNull();
    const overlays = document.querySelectorAll<HTMLElement>(".stamp-overlay");
    expect(overlays).toHaveLength(1);
    // Lower edge centred on (306, 396) points: x 206, y 396, 40 high.
    expect(overlays[0].style.left).toBe("206px");
    expect(overlays[0].style.top).toBe(`${792 - 396 - 40}px`);
  });

  it("draws the ghost where the drop lands, at the stamp's size at the zoom", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    fireEvent.change(screen.getByTestId("zoom-slider"), { target: { value: "1.5" } });
    placeContainerAt(100, 50, 918, 1188);
    const card = await screen.findByTestId("stamp-paid");
    fireEvent.mouseDown(card, { button: 0, clientX: 1000, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 990, clientY: 100 });
    // Near the top edge: the stamp (200 × 40 points) is moved down onto the page.
    fireEvent.mouseMove(window, { clientX: 400, clientY: 60 });
    const ghost = screen.getByTestId("drag-preview");
    const shown = [ghost.style.left, ghost.style.top, ghost.style.width, ghost.style.height];
    expect(shown).toEqual([`${400 - 150}px`, "50px", "300px", "60px"]);
    fireEvent.mouseUp(window, { clientX: 400, clientY: 60 });
    const placed = document.querySelector<HTMLElement>(".stamp-overlay")!;
    // The overlay is relative to the page container at (100, 50).
    expect([placed.style.left, placed.style.top, placed.style.width, placed.style.height]).toEqual([
      "150px",
      "0px",
      "300px",
      "60px",
    ]);
  });

  it("a release over the palette places nothing, though the zoomed page runs beneath it", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    // The page reaches x 1324 but its scrolling area ends at x 1000.
    placeContainerAt(100, 50, 1224, 1584, 1000);
    const card = await screen.findByTestId("stamp-paid");
    fireEvent.mouseDown(card, { button: 0, clientX: 1100, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 1090, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 1050, clientY: 300 });
    expect(screen.getByTestId("page-container").className).not.toContain("drag-over");
    fireEvent.mouseUp(window, { clientX: 1050, clientY: 300 });
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
  });

  it("drops nothing outside the page", async () => {
    native = installNative(baseHandlers());
    render(<AppFrame />);
    await openViaHook("/a.pdf");
    placeContainerAt(100, 50, 612, 792);
    const card = await screen.findByTestId("stamp-approved-by");
    fireEvent.mouseDown(card, { button: 0, clientX: 1000, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 980, clientY: 100 });
    fireEvent.mouseUp(window, { clientX: 980, clientY: 100 });
    expect(document.querySelector(".drag-preview")).toBeNull();
    expect(document.querySelectorAll(".stamp-overlay")).toHaveLength(0);
    expect(screen.queryByTestId("place-stamp")).toBeNull();
  });
});
