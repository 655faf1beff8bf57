import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { DocumentInfo } from "../ipc/records";
import { windowOp } from "../ipc/windowOps";
import { ADDRESS_FORMAT, pageImageSource, releaseImageSource } from "./pageSource";

/** The screen's device pixels per CSS pixel (GDK_SCALE, fractional scales): 1 when unknown. */
export function deviceScale(): number {
  const r = typeof window !== "undefined" ? window.devicePixelRatio : 1;
  return Number.isFinite(r) && r > 0 ? r : 1;
}

/**
 * The screen's device scale, followed as it changes (the window moved to a screen of another
 * scale), so that a page drawn for one screen is drawn again for the other.
 */
export function useDeviceScale(): number {
  const [scale, setScale] = useState(deviceScale);
  useEffect(() => {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return undefined;
    const onChange = () => setScale(deviceScale());
    if (deviceScale() !== scale) onChange();
    const query = window.matchMedia(`(resolution: ${scale}dppx)`);
    query.addEventListener?.("change", onChange);
    return () => query.removeEventListener?.("change", onChange);
  }, [scale]);
  return scale;
}

/** The scale a page image is drawn at for `zoom`: sharp at the screen's device scale. */
export function pageScale(zoom: number): number {
  return zoom * deviceScale();
}

/**
 * Tells the window which image the page asks first for a document it opens (page 1 at the
 * default zoom, as usePageImage asks for it), so the core draws it during the open.
 */
export function announceFirstPage(defaultZoom: number): void {
  windowOp({ action: "first_page", data: { scale: pageScale(defaultZoom), format: ADDRESS_FORMAT, hideOwnStamps: true } });
}

/**
 * The image of the current page at the current zoom, drawn at the screen's device scale so it
 * stays sharp (it is shown at the zoom's size), as a ready `src` (pageSource.ts). Only the newest request counts: an answer, or
 * the end of loading, of an earlier request is dropped. Failures are silent and the old image
 * stays until a new one arrives. A document without pages has no image.
 */
export function usePageImage(doc: DocumentInfo | null, pageIndex: number, zoom: number) {
  const [pageImage, setPageImage] = useState<string | null>(null);
  const [pageLoading, setPageLoading] = useState(false);
  const generation = useRef(0);
  const screenScale = useDeviceScale();

  // Asked for as soon as the page is laid out (not after it is painted): the image is the
  // slowest part of showing a page, so its request goes out first.
  useLayoutEffect(() => {
    const mine = ++generation.current;
    if (!doc || doc.page_count <= 0 || pageIndex >= doc.page_count) {
      setPageImage(null);
      setPageLoading(false);
      return;
    }
    setPageLoading(true);
    pageImageSource(doc, pageIndex, pageScale(zoom), "page")
      .then((image) => {
        if (generation.current === mine) setPageImage(image);
        else releaseImageSource(image);
      })
      .catch(() => {})
      .finally(() => {
        if (generation.current === mine) setPageLoading(false);
      });
  }, [doc, pageIndex, zoom, screenScale]);

  // An image no longer shown gives back what it holds.
  useEffect(() => () => releaseImageSource(pageImage), [pageImage]);

  // Another document never shows the previous one's page.
  const [shownDoc, setShownDoc] = useState(doc);
  if (shownDoc !== doc) {
    setShownDoc(doc);
    setPageImage(null);
  }

  return { pageImage, pageLoading };
}
