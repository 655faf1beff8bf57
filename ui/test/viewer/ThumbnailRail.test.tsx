import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { entriesIn, RAIL_PADDING, railLayout, scrollToShow } from "../../src/viewer/railLayout";
import { ThumbnailRail } from "../../src/viewer/ThumbnailRail";
import { docInfo } from "../helpers/documents";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";
import { stubScreenScale } from "../helpers/screenScale";

let native: NativeMock | undefined;
afterEach(() => native?.restore());

/** Keeps the rail's scroll position here; setting it scrolls the rail, as in a browser. */
function trackScrollTop(rail: HTMLElement): () => number {
  let scrolled = 0;
  Object.defineProperty(rail, "scrollTop", {
    get: () => scrolled,
    set: (v: number) => {
      scrolled = v;
      fireEvent.scroll(rail);
    },
    configurable: true,
  });
  return () => scrolled;
}

describe("ThumbnailRail", () => {
  it("shows a hint without a document", () => {
    native = installNative({});
    render(<ThumbnailRail doc={null} currentPage={0} onPageSelect={() => {}} />);
    expect(screen.getByText("No PDF open")).toBeTruthy();
  });

  it("asks one page after the other and stops when another document is loaded", async () => {
    const answers = new Map<string, ReturnType<typeof deferred<string>>>();
    native = installNative({
      get_thumbnail: (args) => {
        const d = deferred<string>();
        answers.set(`${args.path}#${args.pageIndex}`, d);
        return d.promise;
      },
    });
    const first = docInfo("/first.pdf", 3);
    const second = docInfo("/second.pdf", 2);
    const { rerender } = render(<ThumbnailRail doc={first} currentPage={0} onPageSelect={() => {}} />);
    expect(screen.getAllByText("Loading...")).toHaveLength(3);
    expect([...answers.keys()]).toEqual(["/first.pdf#0"]);

    await act(async () => answers.get("/first.pdf#0")!.resolve("QQ=="));
    expect(screen.getByAltText("Page 1").getAttribute("src")).toBe("data:image/png;base64,QQ==");
    expect([...answers.keys()]).toEqual(["/first.pdf#0", "/first.pdf#1"]);

    rerender(<ThumbnailRail doc={second} currentPage={0} onPageSelect={() => {}} />);
    // Every page of the new document waits for its own image.
    expect(screen.getAllByText("Loading...")).toHaveLength(2);
    await act(async () => answers.get("/first.pdf#1")!.resolve("OLD="));
    expect(screen.queryByAltText("Page 2")).toBeNull();
    expect(native.calls("get_thumbnail").map((a) => `${a.path}#${a.pageIndex}`)).toEqual([
      "/first.pdf#0",
      "/first.pdf#1",
      "/second.pdf#0",
    ]);
  });

  it("draws the thumbnails again when the window goes to a screen of another scale", async () => {
    const moveToScale = stubScreenScale(1);
    native = installNative({ get_thumbnail: (args) => `img${args.pageIndex}` });
    render(<ThumbnailRail doc={docInfo("/a.pdf", 2)} currentPage={0} onPageSelect={() => {}} />);
    await screen.findByAltText("Page 2");
    expect(native.calls("get_thumbnail").map((a) => a.pageIndex)).toEqual([0, 1]);
    await act(async () => moveToScale(2));
    await vi.waitFor(() => expect(native!.calls("get_thumbnail").map((a) => a.pageIndex)).toEqual([0, 1, 0, 1]));
    expect(await screen.findByAltText("Page 2")).toBeTruthy();
    vi.unstubAllGlobals();
  });

  it("goes on after a failed page and selects a page on click", async () => {
    native = installNative({
      get_thumbnail: (args) => {
        if (args.pageIndex === 0) throw new Error("Failed to render page");
        return "Qg==";
      },
    });
    const picked: number[] = [];
    render(<ThumbnailRail doc={docInfo("/a.pdf", 2)} currentPage={1} onPageSelect={(i) => picked.push(i)} />);
    await screen.findByAltText("Page 2");
    expect(screen.getAllByText("Loading...")).toHaveLength(1);
    expect(screen.getByTestId("thumbnail-1").className).toContain("current");
    fireEvent.click(screen.getByTestId("thumbnail-0"));
    expect(picked).toEqual([0]);
  });
});

describe("ThumbnailRail with entries out of view", () => {
  afterEach(() => vi.restoreAllMocks());

  it("makes and asks for only the entries in or near view, with placeholders shaped like their pages", async () => {
    // The rail: 140 wide (images 120 wide inside padding and borders), 400 high inside its padding.
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(140);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(400 + 2 * RAIL_PADDING);
    // Pages from 1,000 on never answer, so their placeholders stay.
    native = installNative({
      get_thumbnail: (args) => (Number(args.pageIndex) < 1000 ? `img${args.pageIndex}` : new Promise(() => {})),
    });
    const doc = docInfo("/long.pdf", 2000);
    doc.pages[1502] = { index: 1502, width: 792, height: 612 };
    render(<ThumbnailRail doc={doc} currentPage={0} onPageSelect={() => {}} markedPages={new Set([3, 1502])} />);
    const layout = railLayout(2000, (i) => doc.pages[i], 120);
    const near = (scrollTop: number) => entriesIn(layout, scrollTop - RAIL_PADDING - 600, scrollTop - RAIL_PADDING + 400 + 600)!;

    // At the top: the entries near view exist and are asked for one after the other.
    const [first, last] = near(0);
    expect(first).toBe(0);
    await screen.findByAltText(`Page ${last + 1}`);
    expect(native.calls("get_thumbnail").map((a) => a.pageIndex)).toEqual(
      Array.from({ length: last + 1 }, (_, i) => i),
    );
    expect(document.querySelectorAll(".thumbnail")).toHaveLength(last + 1);
    expect(screen.getByTestId("thumbnail-mark-3")).toBeTruthy();
    const track = document.querySelector<HTMLElement>(".thumbnail-track")!;
    expect(parseFloat(track.style.height)).toBeCloseTo(layout.total, 3);

    // Far down: the entries there replace those at the top; only they are asked for.
    const rail = document.querySelector<HTMLElement>(".thumbnail-rail")!;
    const scrollTop = RAIL_PADDING + layout.tops[1500];
    Object.defineProperty(rail, "scrollTop", { value: scrollTop, writable: true, configurable: true });
    await act(async () => fireEvent.scroll(rail));
    const [from, to] = near(scrollTop);
    expect(screen.queryByTestId("thumbnail-0")).toBeNull();
    expect(document.querySelectorAll(".thumbnail")).toHaveLength(to - from + 1);
    // Scrolled to: asked for once the entries stayed a moment, the first one in view first.
    const inView = entriesIn(layout, scrollTop - RAIL_PADDING, scrollTop - RAIL_PADDING + 400)!;
    expect(inView[0]).toBeGreaterThan(from);
    expect(native.calls("get_thumbnail").map((a) => a.pageIndex).slice(last + 1)).toEqual([]);
    await vi.waitFor(() =>
      expect(native!.calls("get_thumbnail").map((a) => a.pageIndex).slice(last + 1)).toEqual([inView[0]]),
    );
    const landscape = screen.getByTestId("thumbnail-1502");
    expect(landscape.querySelector<HTMLElement>(".thumbnail-placeholder")!.style.aspectRatio).toBe("792 / 612");
    expect(parseFloat(landscape.style.height)).toBeCloseTo(layout.heights[1502], 3);
    expect(parseFloat(landscape.style.top)).toBeCloseTo(layout.tops[1502], 3);
    expect(screen.getByTestId("thumbnail-mark-1502")).toBeTruthy();
  });

  it("scrolls to show the current page", async () => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(140);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(400 + 2 * RAIL_PADDING);
    native = installNative({ get_thumbnail: () => new Promise(() => {}) });
    const doc = docInfo("/long.pdf", 2000);
    const { rerender } = render(<ThumbnailRail doc={doc} currentPage={0} onPageSelect={() => {}} />);
    const rail = document.querySelector<HTMLElement>(".thumbnail-rail")!;
    const scrolled = trackScrollTop(rail);
    await act(async () => rerender(<ThumbnailRail doc={doc} currentPage={1999} onPageSelect={() => {}} />));
    const layout = railLayout(2000, (i) => doc.pages[i], 120);
    expect(scrolled()).toBeCloseTo(scrollToShow(layout, 1999, 0, 400 + 2 * RAIL_PADDING), 3);
    expect(screen.getByTestId("thumbnail-1999").className).toContain("current");
  });

  it("starts another document at its top: nothing is asked for where the last one was scrolled", async () => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(140);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(400 + 2 * RAIL_PADDING);
    native = installNative({ get_thumbnail: () => new Promise(() => {}) });
    const first = docInfo("/first.pdf", 2000);
    const { rerender } = render(<ThumbnailRail doc={first} currentPage={1999} onPageSelect={() => {}} />);
    const rail = document.querySelector<HTMLElement>(".thumbnail-rail")!;
    const scrolled = trackScrollTop(rail);
    await act(async () => {
      rail.scrollTop = railLayout(2000, (i) => first.pages[i], 120).total;
    });
    expect(screen.getByTestId("thumbnail-1999")).toBeTruthy();

    const second = docInfo("/second.pdf", 2000);
    await act(async () => rerender(<ThumbnailRail doc={second} currentPage={0} onPageSelect={() => {}} />));
    const asked = native.calls("get_thumbnail").filter((a) => a.path === "/second.pdf").map((a) => a.pageIndex);
    expect(asked).toEqual([0]);
    expect(scrolled()).toBe(0);
    expect(screen.getByTestId("thumbnail-0")).toBeTruthy();
    expect(screen.queryByTestId("thumbnail-1999")).toBeNull();
  });
});
