import { useEffect, useState } from "react";
import { invokeCommand } from "../ipc/invoke";
import type { DocumentInfo } from "../ipc/records";
import { loadThumbnails } from "./thumbnailLoop";

export interface ThumbnailRailProps {
  doc: DocumentInfo | null;
  currentPage: number;
  onPageSelect: (pageIndex: number) => void;
}

export function ThumbnailRail({ doc, currentPage, onPageSelect }: ThumbnailRailProps) {
  // Images are kept with the document they belong to, so another document's never show.
  const [loaded, setLoaded] = useState<{ doc: DocumentInfo | null; images: Record<number, string> }>({
    doc: null,
    images: {},
  });
  const thumbnails = loaded.doc === doc ? loaded.images : {};

  useEffect(() => {
    setLoaded({ doc, images: {} });
    if (!doc) return;
    let cancelled = false;
    void loadThumbnails(
      doc.page_count,
      (pageIndex) => invokeCommand<string>("get_thumbnail", { path: doc.path, pageIndex }),
      (pageIndex, image) =>
        setLoaded((shown) =>
          shown.doc === doc ? { doc, images: { ...shown.images, [pageIndex]: image } } : shown,
        ),
      () => cancelled,
    );
    return () => {
      cancelled = true;
    };
  }, [doc]);

  if (!doc) {
    return (
      <div className="thumbnail-rail">
        <div className="rail-hint">No PDF open</div>
      </div>
    );
  }

  const pages = Array.from({ length: doc.page_count }, (_, i) => i);
  return (
    <div className="thumbnail-rail">
      {pages.map((i) => (
        <div
          key={i}
          className={i === currentPage ? "thumbnail current" : "thumbnail"}
          data-testid={`thumbnail-${i}`}
          onClick={() => onPageSelect(i)}
        >
          {thumbnails[i] !== undefined ? (
            <img src={`data:image/png;base64,${thumbnails[i]}`} alt={`Page ${i + 1}`} draggable={false} />
          ) : (
            <div className="thumbnail-placeholder">Loading...</div>
          )}
          <span className="thumbnail-number">{i + 1}</span>
        </div>
      ))}
    </div>
  );
}
