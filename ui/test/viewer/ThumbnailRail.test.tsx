import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ThumbnailRail } from "../../src/viewer/ThumbnailRail";
import { docInfo } from "../helpers/documents";
import { deferred, installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => native?.restore());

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

// A stand-in for the browser's IntersectionObserver: the test says which entries are visible.
class FakeObserver {
  static current: FakeObserver | null = null;
  readonly observed: Element[] = [];
  constructor(
    private readonly callback: (entries: { target: Element; isIntersecting: boolean }[]) => void,
    readonly options: { root?: Element | null; rootMargin?: string },
  ) {
    FakeObserver.current = this;
  }
  observe(el: Element) {
    this.observed.push(el);
  }
  disconnect() {
    this.observed.length = 0;
  }
  show(indexes: number[], visible: boolean) {
    const targets = this.observed.filter((el) => indexes.includes(Number((el as HTMLElement).dataset.pageIndex)));
    this.callback(targets.map((target) => ({ target, isIntersecting: visible })));
  }
}

describe("ThumbnailRail with entries out of view", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("asks only for the entries in view, with placeholders shaped like their pages", async () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    native = installNative({ get_thumbnail: (args) => `img${args.pageIndex}` });
    const doc = docInfo("/long.pdf", 60);
    doc.pages[50] = { index: 50, width: 792, height: 612 };
    render(<ThumbnailRail doc={doc} currentPage={0} onPageSelect={() => {}} markedPages={new Set([3])} />);
    const observer = FakeObserver.current!;
    expect(observer.observed).toHaveLength(60);
    expect(observer.options.root).toBe(document.querySelector(".thumbnail-rail"));
    expect(native.calls("get_thumbnail")).toEqual([]);

    await act(async () => observer.show([0, 1, 2], true));
    await screen.findByAltText("Page 3");
    await act(async () => {
      observer.show([0, 1, 2], false);
      observer.show([40, 41], true);
    });
    await screen.findByAltText("Page 42");
    expect(native.calls("get_thumbnail").map((a) => a.pageIndex)).toEqual([0, 1, 2, 40, 41]);
    const placeholder = screen.getByTestId("thumbnail-50").querySelector<HTMLElement>(".thumbnail-placeholder")!;
    expect(placeholder.style.aspectRatio).toBe("792 / 612");
    expect(screen.getByTestId("thumbnail-mark-3")).toBeTruthy();
    expect(screen.queryByTestId("thumbnail-mark-4")).toBeNull();
  });
});
