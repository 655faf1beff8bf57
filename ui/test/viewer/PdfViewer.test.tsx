import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { makePlacedStamp } from "../../src/frame/placedStamps";
import { PdfViewer, type PdfViewerProps } from "../../src/viewer/PdfViewer";
import { docInfo, paid } from "../helpers/documents";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => native?.restore());

function props(extra: Partial<PdfViewerProps> = {}): PdfViewerProps {
  return {
    doc: docInfo("/a.pdf", 2),
    currentPage: 0,
    zoom: 1,
    onZoomChange: vi.fn(),
    onPageClick: vi.fn(),
    armedStamp: null,
    placedStamps: [],
    onStampMove: vi.fn(),
    onStampDelete: vi.fn(),
    onPageChange: vi.fn(),
    dropHighlight: false,
    ...extra,
  };
}

describe("PdfViewer", () => {
  it("shows the empty state without a document", () => {
    native = installNative({});
    render(<PdfViewer {...props({ doc: null })} />);
    expect(screen.getByText("Open a PDF to get started")).toBeTruthy();
  });

  it("keeps only the newest page request", async () => {
    const asked: ReturnType<typeof deferred<string>>[] = [];
    native = installNative({
      get_page: () => {
        const d = deferred<string>();
        asked.push(d);
        return d.promise;
      },
    });
    const { rerender } = render(<PdfViewer {...props()} />);
    expect(screen.getByText("Loading page...")).toBeTruthy();
    rerender(<PdfViewer {...props({ zoom: 1.5 })} />);
    expect(native.calls("get_page")).toEqual([
      { path: "/a.pdf", pageIndex: 0, scale: 1, hideOwnStamps: true },
      { path: "/a.pdf", pageIndex: 0, scale: 1.5, hideOwnStamps: true },
    ]);
    await act(async () => asked[1].resolve("TkVX"));
    await act(async () => asked[0].resolve("T0xE"));
    const img = screen.getByAltText("Page 1");
    expect(img.getAttribute("src")).toBe("data:image/png;base64,TkVX");
    const container = screen.getByTestId("page-container");
    expect(container.style.width).toBe("918px");
    expect(container.style.height).toBe("1188px");
  });

  it("shows \"No page\" when the first request fails", async () => {
    native = installNative({
      get_page: () => {
        throw new Error("Failed to render");
      },
    });
    render(<PdfViewer {...props()} />);
    await screen.findByText("No page");
  });

  it.each([
    [0, 2, true, false],
    [1, 2, false, true],
    [0, 1, true, true],
  ])("on page %i of %i the arrows are disabled: ‹ %s, › %s", async (page, count, prev, next) => {
    native = installNative({ get_page: () => "QQ==" });
    render(<PdfViewer {...props({ doc: docInfo("/a.pdf", count), currentPage: page })} />);
    await screen.findByTestId("page-container");
    expect((screen.getByTestId("page-prev") as HTMLButtonElement).disabled).toBe(prev);
    expect((screen.getByTestId("page-next") as HTMLButtonElement).disabled).toBe(next);
    expect(screen.getByTestId("page-indicator").textContent).toBe(`${page + 1} / ${count}`);
  });

  it("zooms from 25% to 300% with the slider", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const p = props({ zoom: 0.25 });
    render(<PdfViewer {...p} />);
    await screen.findByTestId("page-container");
    expect(screen.getByText("Zoom: 25%")).toBeTruthy();
    const slider = screen.getByTestId("zoom-slider") as HTMLInputElement;
    expect([slider.min, slider.max, slider.step]).toEqual(["0.25", "3", "0.05"]);
    fireEvent.change(slider, { target: { value: "3" } });
    expect(p.onZoomChange).toHaveBeenCalledWith(3);
  });

  it("places on click only while armed and converts to points", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const p = props({ zoom: 2 });
    const { rerender } = render(<PdfViewer {...p} />);
    const container = await screen.findByTestId("page-container");
    fireEvent.click(container, { clientX: 612, clientY: 792 });
    expect(p.onPageClick).not.toHaveBeenCalled();
    rerender(<PdfViewer {...p} armedStamp={paid} />);
    expect(container.style.cursor).toBe("crosshair");
    fireEvent.click(container, { clientX: 612, clientY: 792 });
    expect(p.onPageClick).toHaveBeenCalledWith(306, 396, 0);
  });

  it("moves a placed stamp by dragging and does not place on the release click", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const stamp = makePlacedStamp(paid, {}, 100, 100, 0, "s1");
    const p = props({ zoom: 0.5, armedStamp: paid, placedStamps: [stamp] });
    render(<PdfViewer {...p} />);
    await screen.findByTestId("page-container");
    const overlay = screen.getByTestId("placed-stamp-s1");
    expect(overlay.style.left).toBe("50px");
    expect(overlay.style.top).toBe(`${(792 - 100 - 40) * 0.5}px`);
    fireEvent.mouseDown(overlay, { clientX: 10, clientY: 10 });
    fireEvent.mouseMove(window, { clientX: 60, clientY: 30 });
    expect(p.onStampMove).toHaveBeenLastCalledWith("s1", 200, 60, expect.any(String));
    fireEvent.mouseUp(window, { clientX: 60, clientY: 30 });
    fireEvent.click(overlay, { clientX: 60, clientY: 30 });
    expect(p.onPageClick).not.toHaveBeenCalled();
    fireEvent.mouseMove(window, { clientX: 90, clientY: 90 });
    expect(p.onStampMove).toHaveBeenCalledTimes(1);
  });

  it("removes a stamp with its × button", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const stamp = makePlacedStamp(paid, {}, 0, 0, 0, "s2");
    const p = props({ armedStamp: paid, placedStamps: [stamp] });
    render(<PdfViewer {...p} />);
    await screen.findByTestId("page-container");
    fireEvent.click(screen.getByText("×"));
    expect(p.onStampDelete).toHaveBeenCalledWith("s2");
    expect(p.onPageClick).not.toHaveBeenCalled();
  });
});

describe("PdfViewer navigation and zoom", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("goes to a typed page on Enter and follows Home, End, PageUp and PageDown", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const p = props({ doc: docInfo("/a.pdf", 20), currentPage: 4 });
    render(<PdfViewer {...p} />);
    const input = screen.getByTestId("page-input") as HTMLInputElement;
    input.focus();
    fireEvent.change(input, { target: { value: "12" } });
    // Keys typed into the box are its own.
    fireEvent.keyDown(input, { key: "Home" });
    expect(p.onPageChange).not.toHaveBeenCalled();
    fireEvent.keyDown(input, { key: "Enter" });
    expect(p.onPageChange).toHaveBeenLastCalledWith(11);
    expect(input.value).toBe("");
    // Once it went there, the keyboard is the viewer's again: PageDown turns the page.
    expect(document.activeElement).not.toBe(input);
    fireEvent.keyDown(document.activeElement ?? window, { key: "PageDown" });
    expect(p.onPageChange).toHaveBeenLastCalledWith(5);
    expect(p.onPageChange).toHaveBeenCalledTimes(2);
    // A number that names no page leaves the box as it was, with the keyboard.
    input.focus();
    fireEvent.change(input, { target: { value: "x" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(document.activeElement).toBe(input);
    expect(p.onPageChange).toHaveBeenCalledTimes(2);
    for (const [key, page] of [["Home", 0], ["End", 19], ["PageUp", 3], ["PageDown", 5]] as const) {
      fireEvent.keyDown(window, { key });
      expect(p.onPageChange).toHaveBeenLastCalledWith(page);
    }
  });

  it("zooms with Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl+wheel and the buttons", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const p = props({ zoom: 1 });
    render(<PdfViewer {...p} />);
    await screen.findByTestId("page-container");
    const cases: [() => void, number][] = [
      [() => fireEvent.keyDown(window, { key: "+", ctrlKey: true }), 1.1],
      [() => fireEvent.keyDown(window, { key: "-", ctrlKey: true }), 0.9],
      [() => fireEvent.keyDown(window, { key: "0", ctrlKey: true }), 1],
      [() => fireEvent.click(screen.getByTestId("zoom-in")), 1.1],
      [() => fireEvent.click(screen.getByTestId("zoom-out")), 0.9],
      [() => fireEvent.click(screen.getByTestId("zoom-actual")), 1],
    ];
    for (const [act, zoom] of cases) {
      act();
      expect(p.onZoomChange).toHaveBeenLastCalledWith(zoom);
    }
    fireEvent.wheel(screen.getByTestId("viewer-canvas"), { deltaY: -100, ctrlKey: true, clientX: 10, clientY: 10 });
    expect((p.onZoomChange as ReturnType<typeof vi.fn>).mock.lastCall![0]).toBeGreaterThan(1);
  });

  it("asks for the page at the screen's device scale and shows it at the zoom's size", async () => {
    vi.stubGlobal("devicePixelRatio", 2);
    native = installNative({ get_page: () => "QQ==" });
    render(<PdfViewer {...props({ zoom: 0.5 })} />);
    const img = await screen.findByAltText("Page 1");
    expect(native.calls("get_page")).toEqual([{ path: "/a.pdf", pageIndex: 0, scale: 1, hideOwnStamps: true }]);
    expect(img.style.width).toBe("306px");
  });

  it("draws the page again when the window goes to a screen of another scale", async () => {
    vi.stubGlobal("devicePixelRatio", 1);
    const queries: Array<{ media: string; listeners: Set<() => void> }> = [];
    vi.stubGlobal("matchMedia", (media: string) => {
      const q = { media, listeners: new Set<() => void>() };
      queries.push(q);
      return {
        media,
        matches: true,
        addEventListener: (_: string, f: () => void) => q.listeners.add(f),
        removeEventListener: (_: string, f: () => void) => q.listeners.delete(f),
      };
    });
    native = installNative({ get_page: () => "QQ==" });
    render(<PdfViewer {...props({ zoom: 0.5 })} />);
    await screen.findByAltText("Page 1");
    expect(native.calls("get_page").map((c) => c.scale)).toEqual([0.5]);
    // Moved to a screen at twice the scale: the resolution the page watched no longer matches.
    vi.stubGlobal("devicePixelRatio", 2);
    const watched = queries.filter((q) => q.listeners.size > 0);
    expect(watched.map((q) => q.media)).toEqual(["(resolution: 1dppx)"]);
    await act(async () => watched[0].listeners.forEach((f) => f()));
    expect(native.calls("get_page").map((c) => c.scale)).toEqual([0.5, 1]);
    expect(screen.getByAltText("Page 1").style.width).toBe("306px");
    expect(queries.filter((q) => q.listeners.size > 0).map((q) => q.media)).toEqual(["(resolution: 2dppx)"]);
    vi.unstubAllGlobals();
  });

  it("says so when a document has no pages, and shows no page of the one before", async () => {
    native = installNative({ get_page: () => "QQ==" });
    const { rerender } = render(<PdfViewer {...props()} />);
    await screen.findByAltText("Page 1");
    rerender(<PdfViewer {...props({ doc: docInfo("/empty.pdf", 0) })} />);
    expect(screen.getByTestId("no-pages").textContent).toBe("This document has no pages.");
    expect(screen.queryByAltText("Page 1")).toBeNull();
    expect(screen.getByTestId("page-indicator").textContent).toBe("0 / 0");
    expect(native.calls("get_page")).toHaveLength(1);
  });
});
