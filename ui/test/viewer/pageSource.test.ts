import { afterEach, describe, expect, it, vi } from "vitest";
import {
  documentVersion,
  pageImageAddress,
  pageImageSource,
  releaseImageSource,
  servedByAddress,
} from "../../src/viewer/pageSource";
import { docInfo } from "../helpers/documents";
import { installNative, type NativeMock } from "../helpers/nativeMock";

let native: NativeMock | undefined;
afterEach(() => {
  native?.restore();
  native = undefined;
  vi.unstubAllGlobals();
});

// blob: URLs numbered from 1 and images that always decode, for the tests that follow fetches.
function stubDecodedBlobs() {
  let made = 0;
  vi.stubGlobal("URL", { createObjectURL: () => `blob:vellumark://app/${++made}`, revokeObjectURL: () => {} });
  class FakeImage {
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    decode = () => Promise.resolve();
    set src(value: string) {
      if (value) setTimeout(() => this.onload?.(), 0);
    }
  }
  vi.stubGlobal("Image", FakeImage);
}
const flush = () => new Promise((r) => setTimeout(r, 0));
const png = () => new Response(new Blob(["PNG"], { type: "image/png" }));

describe("pageImageAddress", () => {
  it.each([
    [
      { path: "/tmp/a.pdf", pageIndex: 0, scale: 1, lane: "page" as const },
      "page-image?path=%2Ftmp%2Fa.pdf&page=0&scale=1&format=png&lane=page",
    ],
    [
      { path: "/d é/x+y&z.pdf", pageIndex: 1999, scale: 0.4, lane: "thumbnail" as const, version: 3 },
      "page-image?path=%2Fd%20%C3%A9%2Fx%2By%26z.pdf&page=1999&scale=0.4&format=png&lane=thumbnail&v=3",
    ],
    [
      { path: "a.pdf", pageIndex: 2, scale: 1.5, lane: "page" as const, format: "bmp" as const },
      "page-image?path=a.pdf&page=2&scale=1.5&format=bmp&lane=page",
    ],
    [
      { path: "a.pdf", pageIndex: 0, scale: 1, lane: "page" as const, hideOwnStamps: true, version: 4 },
      "page-image?path=a.pdf&page=0&scale=1&format=png&lane=page&hide=own&v=4",
    ],
  ])("%o", (query, address) => {
    expect(pageImageAddress(query)).toBe(address);
  });
});

describe("pageImageSource", () => {
  it("gives a number of its own to each document object", () => {
    const a = docInfo("/a.pdf");
    const reopened = docInfo("/a.pdf");
    expect(documentVersion(a)).toBe(documentVersion(a));
    expect(documentVersion(reopened)).not.toBe(documentVersion(a));
  });

  it("outside the window asks the Base64 commands", async () => {
    native = installNative({ get_page: () => "UEFHRQ==", get_thumbnail: () => "VEhVTUI=" });
    expect(servedByAddress()).toBe(false);
    const doc = docInfo("/a.pdf", 3);
    expect(await pageImageSource(doc, 2, 1.5, "page")).toBe("data:image/png;base64,UEFHRQ==");
    expect(await pageImageSource(doc, 1, 0.4, "thumbnail")).toBe("data:image/png;base64,VEhVTUI=");
    expect(native.calls("get_page")).toEqual([{ path: "/a.pdf", pageIndex: 2, scale: 1.5, hideOwnStamps: true }]);
    expect(native.calls("get_thumbnail")).toEqual([{ path: "/a.pdf", pageIndex: 1, hideOwnStamps: true }]);
  });

  it("in the window fetches the address once into a blob: URL and sends no command", async () => {
    native = installNative({});
    const fetched: string[] = [];
    // The core answers page 9 with its error text; a blob whose bytes say "broken" does not decode.
    vi.stubGlobal("fetch", async (address: string) => {
      fetched.push(address);
      return address.includes("page=9&")
        ? new Response("Failed to get page 9: Page not found or content error", { status: 500 })
        : new Response(new Blob([address.includes("page=8&") ? "broken" : "PNG"], { type: "image/png" }));
    });
    const made: Blob[] = [];
    const revoked: string[] = [];
    vi.stubGlobal("URL", {
      createObjectURL: (blob: Blob) => {
        made.push(blob);
        return `blob:vellumark://app/${made.length}`;
      },
      revokeObjectURL: (url: string) => revoked.push(url),
    });
    class FakeImage {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      decode = () => Promise.resolve();
      set src(value: string) {
        const broken = value === `blob:vellumark://app/${made.length}` && made.length === 3;
        setTimeout(() => (broken ? this.onerror?.() : this.onload?.()), 0);
      }
    }
    vi.stubGlobal("Image", FakeImage);
    const doc = docInfo("/a b.pdf", 10);
    const v = documentVersion(doc);

    const src = await pageImageSource(doc, 4, 2, "page", true);
    // Our own stamps are left out of the picture: the window shows them as placed stamps.
    expect(fetched).toEqual([`page-image?path=%2Fa%20b.pdf&page=4&scale=2&format=png&lane=page&hide=own&v=${v}`]);
    expect(src).toBe("blob:vellumark://app/1");
    await expect(pageImageSource(doc, 9, 0.2, "thumbnail", true)).rejects.toThrow(
      "Failed to get page 9: Page not found or content error",
    );
    expect(await pageImageSource(doc, 5, 0.2, "thumbnail", true)).toBe("blob:vellumark://app/2");
    // An image that does not decode is not handed out, and its URL is freed at once.
    await expect(pageImageSource(doc, 8, 1, "page", true)).rejects.toThrow();
    expect(revoked).toEqual(["blob:vellumark://app/3"]);
    releaseImageSource(src);
    releaseImageSource("data:image/png;base64,QQ==");
    expect(revoked).toEqual(["blob:vellumark://app/3", "blob:vellumark://app/1"]);
    expect(native.calls("get_page")).toEqual([]);
    expect(native.calls("get_thumbnail")).toEqual([]);
  });

  it("in the window asks for the page ahead of thumbnails, and a withdrawn request is never sent or is cut off", async () => {
    const fetched: string[] = [];
    const answers: Array<(r: Response) => void> = [];
    vi.stubGlobal("fetch", (address: string, init?: RequestInit) => {
      fetched.push(address.replace(/^.*[?&]page=(\d+)&.*lane=(\w+).*$/, "$2 $1"));
      return new Promise<Response>((resolve, reject) => {
        answers.push(resolve);
        init?.signal?.addEventListener("abort", () => reject(new DOMException("gone", "AbortError")));
      });
    });
    stubDecodedBlobs();
    const doc = docInfo("/a.pdf", 10);

    // A thumbnail asked for in the same update as the page waits for the page's answer.
    const thumb = pageImageSource(doc, 3, 0.2, "thumbnail", true);
    const page = pageImageSource(doc, 0, 1, "page", true);
    const withdrawn = new AbortController();
    const never = pageImageSource(doc, 4, 0.2, "thumbnail", true, withdrawn.signal);
    await flush();
    expect(fetched).toEqual(["page 0"]);
    withdrawn.abort(); // scrolled away while waiting for its turn: never sent
    await expect(never).rejects.toThrow(/no longer wanted/);
    answers[0](png());
    expect(await page).toBe("blob:vellumark://app/1");
    await flush();
    expect(fetched).toEqual(["page 0", "thumbnail 3"]);
    answers[1](png());
    expect(await thumb).toBe("blob:vellumark://app/2");

    // A request on its way is cut off when withdrawn.
    const cut = new AbortController();
    const sent = pageImageSource(doc, 5, 0.2, "thumbnail", true, cut.signal);
    await flush();
    expect(fetched).toEqual(["page 0", "thumbnail 3", "thumbnail 5"]);
    cut.abort();
    await expect(sent).rejects.toThrow();
  });

  it("in the window tells the core of a thumbnail withdrawn while it waits there, and only then", async () => {
    const fetched: string[] = [];
    const answers = new Map<string, (r: Response) => void>();
    vi.stubGlobal("fetch", (address: string, init?: RequestInit) => {
      fetched.push(address);
      return new Promise<Response>((resolve, reject) => {
        answers.set(address, resolve);
        init?.signal?.addEventListener("abort", () => reject(new DOMException("gone", "AbortError")));
      });
    });
    stubDecodedBlobs();
    const ticketOf = (address: string) => /[?&]ticket=(\d+)/.exec(address)?.[1];
    const doc = docInfo("/a.pdf", 10);

    // Two thumbnails on their way, each with a ticket of its own; the page has none.
    const first = new AbortController();
    const second = new AbortController();
    const a = pageImageSource(doc, 1, 0.2, "thumbnail", true, first.signal);
    const b = pageImageSource(doc, 2, 0.2, "thumbnail", true, second.signal);
    await flush();
    const page = pageImageSource(doc, 0, 1, "page", true);
    await flush();
    const [ta, tb] = fetched.slice(0, 2).map(ticketOf);
    expect(ta).toMatch(/^\d+$/);
    expect(tb).toMatch(/^\d+$/);
    expect(ta).not.toBe(tb);
    expect(fetched[2]).toContain("lane=page");
    expect(ticketOf(fetched[2])).toBeUndefined();

    // Both withdrawn in the same turn: one withdrawal names both.
    first.abort();
    second.abort();
    await expect(a).rejects.toThrow();
    await expect(b).rejects.toThrow();
    await flush();
    expect(fetched.slice(3)).toEqual([`withdraw-thumbnails?tickets=${ta},${tb}`]);

    // Answered, then withdrawn while it is decoded: the core has nothing left to drop.
    answers.get(fetched[2])!(png());
    await page;
    const late = new AbortController();
    const c = pageImageSource(doc, 3, 0.2, "thumbnail", true, late.signal);
    await flush();
    const asked = fetched[fetched.length - 1];
    expect(asked).toContain("page=3&");
    answers.get(asked)!(png());
    await Promise.resolve();
    await Promise.resolve();
    late.abort();
    await c.catch(() => {});
    await flush();
    expect(fetched.filter((f) => f.startsWith("withdraw-thumbnails"))).toHaveLength(1);
  });
});
