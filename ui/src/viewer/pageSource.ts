import { commands } from "../ipc/commands";
import type { DocumentInfo } from "../ipc/records";
import { markTiming } from "./timing";

/**
 * How page images reach the page. In the window they are served by address under the app's
 * own scheme, fetched once into a blob: URL (the image file's bytes; no Base64 text crosses the
 * script bridge); elsewhere (tests, a page opened outside the window) they come as Base64 text
 * from `get_page` and `get_thumbnail`. Either way the result is a ready `src` for an <img>, to
 * be given to releaseImageSource once it is no longer shown.
 */

/** Which turn the core serves a request in: the page first (newest wins), then thumbnails. */
export type ImageLane = "page" | "thumbnail";

/** The thumbnails' scale: a 612 × 792 point page gives a 122 × 158 pixel image. */
export const THUMBNAIL_SCALE = 0.2;

/** The file format served by address (the faster of the two the core offers, as measured). */
export const ADDRESS_FORMAT: "png" | "bmp" = "png";

/** The address route of page images, relative to the page's own address. */
export const PAGE_IMAGE_ROUTE = "page-image";

export interface PageImageQuery {
  path: string;
  pageIndex: number;
  scale: number;
  lane: ImageLane;
  format?: "png" | "bmp";
  /** Leaves out our own stamps, which the window shows as placed stamps over the page. */
  hideOwnStamps?: boolean;
  /** Changes with each document opened, so the web view never shows an older answer. */
  version?: number;
}

/** The address of a page image under the app's scheme. */
export function pageImageAddress(q: PageImageQuery): string {
  const parts = [
    `path=${encodeURIComponent(q.path)}`,
    `page=${q.pageIndex}`,
    `scale=${q.scale}`,
    `format=${q.format ?? ADDRESS_FORMAT}`,
    `lane=${q.lane}`,
  ];
  if (q.hideOwnStamps) parts.push("hide=own");
  if (q.version !== undefined) parts.push(`v=${q.version}`);
  return `${PAGE_IMAGE_ROUTE}?${parts.join("&")}`;
}

/** True when the page is served by the window (its own scheme), which serves page images. */
export function servedByAddress(): boolean {
  return typeof location !== "undefined" && location.protocol === "vellumark:";
}

const versions = new WeakMap<DocumentInfo, number>();
let nextVersion = 1;

/** A number of its own for each document object opened (a reopened file gets a new one). */
export function documentVersion(doc: DocumentInfo): number {
  let v = versions.get(doc);
  if (v === undefined) {
    v = nextVersion++;
    versions.set(doc, v);
  }
  return v;
}

/** The error a withdrawn request rejects with. */
export function withdrawnError(): Error {
  return new DOMException("The image was no longer wanted", "AbortError");
}

/** Resolves once `src` is decoded and can be shown at once; rejects when it cannot load. */
export function decodeImage(src: string, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    const onAbort = () => {
      img.src = "";
      reject(withdrawnError());
    };
    signal?.addEventListener("abort", onAbort, { once: true });
    const done = (error?: Error) => {
      signal?.removeEventListener("abort", onAbort);
      if (error) reject(error);
      else resolve();
    };
    img.onload = () => {
      // Decoded before it is shown, so the swap shows no blank frame.
      const decoded = typeof img.decode === "function" ? img.decode().catch(() => {}) : Promise.resolve();
      void decoded.then(() => done());
    };
    img.onerror = () => done(new Error("The page image could not be decoded"));
    img.src = src;
  });
}

/**
 * Fetches an address once into a blob: URL (so showing it asks the core nothing more) and
 * decodes it. A failed answer rejects with the core's error text; a withdrawn one (`signal`)
 * with an AbortError. `label` names the steps on the performance timeline (timing.ts).
 */
export async function fetchImage(address: string, label = "image", signal?: AbortSignal): Promise<string> {
  markTiming(`${label}:request`);
  const response = await fetch(address, signal ? { signal } : undefined);
  if (!response.ok) throw new Error((await response.text()) || `HTTP ${response.status}`);
  const url = URL.createObjectURL(await response.blob());
  markTiming(`${label}:response`);
  try {
    if (signal?.aborted) throw withdrawnError();
    await decodeImage(url, signal);
  } catch (error) {
    URL.revokeObjectURL(url);
    throw error;
  }
  markTiming(`${label}:decoded`);
  return url;
}

// The page goes first: while an image of the page is on its way, thumbnails wait to be asked
// for, so the page never queues behind a thumbnail in the core (which serves one at a time).
let pageRequests = 0;
let wakeThumbnails: Array<() => void> = [];

function pageRequestStarted(): void {
  pageRequests++;
}

function pageRequestEnded(): void {
  if (--pageRequests > 0) return;
  const waiting = wakeThumbnails;
  wakeThumbnails = [];
  waiting.forEach((wake) => wake());
}

/** Resolves when no page image is on its way; a page asked for in the same update counts. */
export async function thumbnailsTurn(signal?: AbortSignal): Promise<void> {
  await Promise.resolve();
  while (pageRequests > 0) {
    await new Promise<void>((resolve, reject) => {
      const onAbort = () => reject(withdrawnError());
      signal?.addEventListener("abort", onAbort, { once: true });
      wakeThumbnails.push(() => {
        signal?.removeEventListener("abort", onAbort);
        resolve();
      });
    });
  }
  if (signal?.aborted) throw withdrawnError();
}

/** Frees what a `src` made here holds (a blob: URL); other sources hold nothing. */
export function releaseImageSource(src: string | null | undefined): void {
  if (src && src.startsWith("blob:")) URL.revokeObjectURL(src);
}

/**
 * The `src` of a page image: by address in the window, else from the Base64 commands. By
 * address, a page image is asked for ahead of thumbnails, and `signal` withdraws a request.
 */
export async function pageImageSource(
  doc: DocumentInfo,
  pageIndex: number,
  scale: number,
  lane: ImageLane,
  byAddress = servedByAddress(),
  signal?: AbortSignal,
): Promise<string> {
  if (byAddress) {
    const address = pageImageAddress({
      path: doc.path,
      pageIndex,
      scale,
      lane,
      hideOwnStamps: true,
      version: documentVersion(doc),
    });
    const label = `${lane}-${pageIndex}`;
    if (lane === "thumbnail") {
      await thumbnailsTurn(signal);
      return fetchImage(address, label, signal);
    }
    pageRequestStarted();
    try {
      return await fetchImage(address, label, signal);
    } finally {
      pageRequestEnded();
    }
  }
  const text =
    lane === "thumbnail"
      ? await commands.get_thumbnail({ path: doc.path, pageIndex, hideOwnStamps: true })
      : await commands.get_page({ path: doc.path, pageIndex, scale, hideOwnStamps: true });
  return `data:image/png;base64,${text}`;
}
