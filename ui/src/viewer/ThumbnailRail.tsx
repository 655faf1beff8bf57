import { useEffect, useMemo, useRef, useState } from "react";
import type { DocumentInfo } from "../ipc/records";
import { pageImageSource, releaseImageSource, THUMBNAIL_SCALE } from "./pageSource";
import {
  entriesIn,
  FALLBACK_IMAGE_WIDTH,
  ENTRY_BORDER,
  RAIL_PADDING,
  railLayout,
  scrollToShow,
} from "./railLayout";
import { VisibleThumbnailLoader } from "./thumbnailLoop";
import { useDeviceScale } from "./usePageImage";

export interface ThumbnailRailProps {
  doc: DocumentInfo | null;
  currentPage: number;
  onPageSelect: (pageIndex: number) => void;
  /** Pages that carry placed stamps: marked in the rail. */
  markedPages?: ReadonlySet<number>;
}

const NO_IMAGES: ReadonlyMap<number, string> = new Map();

/** How far beyond the rail's visible part entries count as "about to be visible" (px). */
const LOOKAHEAD = 600;

/**
 * How long an entry scrolled into view stays before its thumbnail is asked for (ms): a rail
 * flung past thousands of entries asks for none of those it only flies by.
 */
export const SETTLE_MS = 100;

/** How long the rail must stop taking in entries to count as at rest (ms): then all are asked for. */
export const REST_MS = 60;

/** The placeholder's shape: the page's own, 8.5 × 11 when the page size is unknown. */
function aspectRatio(doc: DocumentInfo, index: number): string {
  const page = doc.pages?.[index];
  return page && page.width > 0 && page.height > 0 ? `${page.width} / ${page.height}` : "8.5 / 11";
}

/** The rail's scroll position and inner size, as last seen (for `doc`). */
interface View {
  doc: DocumentInfo | null;
  scrollTop: number;
  height: number;
  imageWidth: number;
}

function viewOf(rail: HTMLElement, doc: DocumentInfo | null): View {
  const inner = rail.clientWidth - 2 * RAIL_PADDING - 2 * ENTRY_BORDER;
  return {
    doc,
    scrollTop: rail.scrollTop,
    height: Math.max(0, rail.clientHeight - 2 * RAIL_PADDING),
    imageWidth: inner > 0 ? inner : FALLBACK_IMAGE_WIDTH,
  };
}

/**
 * The page thumbnails beside the viewer. Only the entries in view or within LOOKAHEAD of it
 * exist in the page and ask for their image (placeholders of the page's shape until it comes);
 * the others are space of the right height.
 */
export function ThumbnailRail({ doc, currentPage, onPageSelect, markedPages }: ThumbnailRailProps) {
  // Images are kept with the document they belong to, so another document's never show. The
  // map grows in place (one entry per image come, never copied); `shownCount` re-renders.
  const [loaded, setLoaded] = useState<{ doc: DocumentInfo | null; images: Map<number, string> }>(() => ({
    doc: null,
    images: new Map(),
  }));
  const [, setShownCount] = useState(0);
  const thumbnails = loaded.doc === doc ? loaded.images : NO_IMAGES;
  const railRef = useRef<HTMLDivElement>(null);
  const [seen, setView] = useState<View>({ doc: null, scrollTop: 0, height: 0, imageWidth: FALLBACK_IMAGE_WIDTH });
  // Another document starts at the top: the last one's scroll position asks for nothing.
  const view = seen.doc === doc ? seen : { ...seen, doc, scrollTop: 0 };
  const loaderRef = useRef<VisibleThumbnailLoader | null>(null);
  const askedRange = useRef<[number, number] | null>(null);

  const pageCount = doc?.page_count ?? 0;
  const layout = useMemo(
    () => railLayout(pageCount, (i) => doc?.pages?.[i], view.imageWidth),
    [doc, pageCount, view.imageWidth],
  );

  // One loader per document and screen scale (thumbnails are drawn at the screen's device
  // scale); it asks for the entries the range below marks as visible.
  const screenScale = useDeviceScale();
  useEffect(() => {
    const images = new Map<number, string>();
    setLoaded({ doc, images });
    askedRange.current = null;
    if (!doc) return undefined;
    // Every image made for this document, given back when the document goes.
    const made = new Set<string>();
    const loader = new VisibleThumbnailLoader(
      (pageIndex, signal) =>
        pageImageSource(doc, pageIndex, THUMBNAIL_SCALE * screenScale, "thumbnail", undefined, signal),
      (pageIndex, image) => {
        made.add(image);
        images.set(pageIndex, image);
        setShownCount((n) => n + 1);
      },
      1,
      releaseImageSource,
      SETTLE_MS,
      REST_MS,
    );
    loaderRef.current = loader;
    return () => {
      loader.stop();
      if (loaderRef.current === loader) loaderRef.current = null;
      made.forEach(releaseImageSource);
    };
  }, [doc, screenScale]);

  // The rail's size and scroll position.
  useEffect(() => {
    const rail = railRef.current;
    if (!rail) return undefined;
    const update = () => setView(viewOf(rail, doc));
    rail.scrollTop = 0; // another document starts at its top
    update();
    rail.addEventListener("scroll", update, { passive: true });
    const resize = typeof ResizeObserver === "function" ? new ResizeObserver(update) : null;
    resize?.observe(rail);
    return () => {
      rail.removeEventListener("scroll", update);
      resize?.disconnect();
    };
  }, [doc]);

  // Entries in view or about to be: made in the page and asked for.
  const top = view.scrollTop - RAIL_PADDING;
  const range = entriesIn(layout, top - LOOKAHEAD, top + view.height + LOOKAHEAD);
  const shown = entriesIn(layout, top, top + view.height);
  const rangeKey = `${range ? `${range[0]}:${range[1]}` : ""}/${shown ? `${shown[0]}:${shown[1]}` : ""}`;
  useEffect(() => {
    const loader = loaderRef.current;
    if (!loader) return;
    const before = askedRange.current;
    const inside = (r: [number, number] | null, i: number) => r !== null && i >= r[0] && i <= r[1];
    const gone: number[] = [];
    const come: number[] = [];
    if (before) for (let i = before[0]; i <= before[1]; i++) if (!inside(range, i)) gone.push(i);
    if (range) for (let i = range[0]; i <= range[1]; i++) if (!inside(before, i)) come.push(i);
    askedRange.current = range;
    loader.setFocus(shown);
    loader.setVisible(gone, false);
    // The first entries of a document are asked for at once; later ones came by scrolling.
    loader.setVisible(come, true, before !== null);
  }, [rangeKey, doc, screenScale]);

  // The rail follows the current page.
  useEffect(() => {
    const rail = railRef.current;
    if (!rail || !doc) return;
    const v = viewOf(rail, doc);
    const next = scrollToShow(layout, currentPage, v.scrollTop, v.height + 2 * RAIL_PADDING);
    if (next !== v.scrollTop) rail.scrollTop = next;
  }, [currentPage, doc, layout]);

  if (!doc) {
    return (
      <div className="thumbnail-rail" ref={railRef}>
        <div className="rail-hint">No PDF open</div>
      </div>
    );
  }

  const entries: number[] = [];
  if (range) for (let i = range[0]; i <= range[1]; i++) entries.push(i);
  return (
    <div className="thumbnail-rail" ref={railRef}>
      <div className="thumbnail-track" style={{ height: layout.total }}>
        {entries.map((i) => (
          <div
            key={i}
            className={i === currentPage ? "thumbnail current" : "thumbnail"}
            data-testid={`thumbnail-${i}`}
            data-page-index={i}
            style={{ top: layout.tops[i], height: layout.heights[i] }}
            onClick={() => onPageSelect(i)}
          >
            {thumbnails.has(i) ? (
              <img src={thumbnails.get(i)} alt={`Page ${i + 1}`} draggable={false} />
            ) : (
              <div className="thumbnail-placeholder" style={{ aspectRatio: aspectRatio(doc, i) }}>
                Loading...
              </div>
            )}
            {markedPages?.has(i) && (
              <span
                className="thumbnail-mark"
                role="img"
                data-tip="Stamps on this page"
                aria-label="Stamps on this page"
                data-testid={`thumbnail-mark-${i}`}
              />
            )}
            <span className="thumbnail-number">{i + 1}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
