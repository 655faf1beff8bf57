import { useEffect, useRef, useState } from "react";
import type { DocumentInfo } from "../ipc/records";
import { pageImageSource, releaseImageSource, THUMBNAIL_SCALE } from "./pageSource";
import { VisibleThumbnailLoader } from "./thumbnailLoop";
import { deviceScale } from "./usePageImage";

export interface ThumbnailRailProps {
  doc: DocumentInfo | null;
  currentPage: number;
  onPageSelect: (pageIndex: number) => void;
  /** Pages that carry placed stamps: marked in the rail. */
  markedPages?: ReadonlySet<number>;
}

/** How far beyond the rail's visible part entries count as "about to be visible". */
const LOOKAHEAD = "600px 0px";

/** The placeholder's shape: the page's own, 8.5 × 11 when the page size is unknown. */
function aspectRatio(doc: DocumentInfo, index: number): string {
  const page = doc.pages?.[index];
  return page && page.width > 0 && page.height > 0 ? `${page.width} / ${page.height}` : "8.5 / 11";
}

export function ThumbnailRail({ doc, currentPage, onPageSelect, markedPages }: ThumbnailRailProps) {
  // Images are kept with the document they belong to, so another document's never show.
  const [loaded, setLoaded] = useState<{ doc: DocumentInfo | null; images: Record<number, string> }>({
    doc: null,
    images: {},
  });
  const thumbnails = loaded.doc === doc ? loaded.images : {};
  const railRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    setLoaded({ doc, images: {} });
    const rail = railRef.current;
    if (!doc || !rail) return;
    // Every image made for this document, given back when the document goes.
    const made = new Set<string>();
    const loader = new VisibleThumbnailLoader(
      (pageIndex) => pageImageSource(doc, pageIndex, THUMBNAIL_SCALE * deviceScale(), "thumbnail"),
      (pageIndex, image) => {
        made.add(image);
        setLoaded((shown) =>
          shown.doc === doc ? { doc, images: { ...shown.images, [pageIndex]: image } } : shown,
        );
      },
      1,
      releaseImageSource,
    );
    const releaseAll = () => made.forEach(releaseImageSource);
    const entries = Array.from(rail.querySelectorAll<HTMLElement>("[data-page-index]"));
    const indexOf = (el: Element) => Number((el as HTMLElement).dataset.pageIndex);
    if (typeof IntersectionObserver === "undefined") {
      loader.setVisible(entries.map(indexOf), true);
      return () => {
        loader.stop();
        releaseAll();
      };
    }
    const observer = new IntersectionObserver(
      (changes) => {
        const shown = changes.filter((c) => c.isIntersecting).map((c) => indexOf(c.target));
        const hidden = changes.filter((c) => !c.isIntersecting).map((c) => indexOf(c.target));
        loader.setVisible(hidden, false);
        loader.setVisible(shown, true);
      },
      { root: rail, rootMargin: LOOKAHEAD },
    );
    entries.forEach((el) => observer.observe(el));
    return () => {
      observer.disconnect();
      loader.stop();
      releaseAll();
    };
  }, [doc]);

  // The rail follows the current page.
  useEffect(() => {
    const entry = railRef.current?.querySelector<HTMLElement>(`[data-page-index="${currentPage}"]`);
    if (entry && typeof entry.scrollIntoView === "function") entry.scrollIntoView({ block: "nearest" });
  }, [currentPage, doc]);

  if (!doc) {
    return (
      <div className="thumbnail-rail" ref={railRef}>
        <div className="rail-hint">No PDF open</div>
      </div>
    );
  }

  const pages = Array.from({ length: doc.page_count }, (_, i) => i);
  return (
    <div className="thumbnail-rail" ref={railRef}>
      {pages.map((i) => (
        <div
          key={i}
          className={i === currentPage ? "thumbnail current" : "thumbnail"}
          data-testid={`thumbnail-${i}`}
          data-page-index={i}
          onClick={() => onPageSelect(i)}
        >
          {thumbnails[i] !== undefined ? (
            <img src={thumbnails[i]} alt={`Page ${i + 1}`} draggable={false} />
          ) : (
            <div className="thumbnail-placeholder" style={{ aspectRatio: aspectRatio(doc, i) }}>
              Loading...
            </div>
          )}
          {markedPages?.has(i) && (
            <span className="thumbnail-mark" title="Stamps on this page" data-testid={`thumbnail-mark-${i}`} />
          )}
          <span className="thumbnail-number">{i + 1}</span>
        </div>
      ))}
    </div>
  );
}
