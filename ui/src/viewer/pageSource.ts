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

/** The route by which thumbnails asked for by address are withdrawn from the core's queue. */
export const WITHDRAW_ROUTE = "withdraw-thumbnails";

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
  /** A thumbnail's own number, by which it is withdrawn from the core while it waits. */
  ticket?: number;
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
  if (q.ticket !== undefined) parts.push(`ticket=${q.ticket}`);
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
export async function fetchImage(
  address: string,
  label = "image",
  signal?: AbortSignal,
  onAnswer?: () => void,
): Promise<string> {
  markTiming(`${label}:request`);
  const response = await fetch(address, signal ? { signal } : undefined);
  onAnswer?.();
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

// Thumbnails' tickets: different for every request, also across reloads of the page (the core
// remembers recent withdrawals, and a number reused after a reload must not match one).
let nextTicket = Date.now() * 1000;
let toWithdraw: number[] = [];

/** Tells the core that the thumbnails of these tickets are no longer wanted (sent once per turn). */
function withdrawFromCore(ticket: number): void {
  toWithdraw.push(ticket);
  if (toWithdraw.length > 1) return;
  queueMicrotask(() => {
    const tickets = toWithdraw;
    toWithdraw = [];
    fetch(`${WITHDRAW_ROUTE}?tickets=${tickets.join(",")}`).catch(() => {});
  });
}

/**
 * Fetches a thumbnail by address in its turn. Withdrawn (`signal`) before its turn it is never
 * asked for; withdrawn once asked for and not yet answered, the core is told, so that it does
 * not draw it if it has not begun.
 */
async function fetchThumbnail(q: PageImageQuery, label: string, signal?: AbortSignal): Promise<string> {
  signal?.addEventListener("abort", () => markTiming(`${label}:withdrawn`), { once: true });
  await thumbnailsTurn(signal);
  const ticket = nextTicket++;
  let answered = false;
  const onAbort = () => {
    if (!answered) withdrawFromCore(ticket);
  };
  signal?.addEventListener("abort", onAbort, { once: true });
  try {
    return await fetchImage(pageImageAddress({ ...q, ticket }), label, signal, () => {
      answered = true;
    });
  } finally {
    signal?.removeEventListener("abort", onAbort);
  }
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
    const query: PageImageQuery = {
      path: doc.path,
      pageIndex,
      scale,
      lane,
      hideOwnStamps: true,
      version: documentVersion(doc),
    };
    const label = `${lane}-${pageIndex}`;
    if (lane === "thumbnail") return fetchThumbnail(query, label, signal);
    pageRequestStarted();
    try {
      return await fetchImage(pageImageAddress(query), label, signal);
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
