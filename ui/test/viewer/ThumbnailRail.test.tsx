import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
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
