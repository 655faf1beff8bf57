/**
 * Where each entry of the thumbnail rail sits, so that only the entries in or near view are
 * made at all: a document of thousands of pages costs no more than one of twenty.
 */

/** Space between entries, and each entry's border (both in CSS pixels, as in viewer.css). */
export const RAIL_GAP = 8;
export const ENTRY_BORDER = 2;
/** The rail's padding around its entries. */
export const RAIL_PADDING = 8;
/** The entries' width inside their borders when the rail cannot be measured. */
export const FALLBACK_IMAGE_WIDTH = 118;

export interface PageShape {
  width: number;
  height: number;
}

export interface RailLayout {
  /** Top of each entry, from the top of the first. */
  tops: number[];
  /** Height of each entry, borders included. */
  heights: number[];
  /** Height of all entries with the gaps between them. */
  total: number;
}

/** Entry heights follow the page's shape (8.5 × 11 when unknown) at `imageWidth`. */
export function railLayout(
  pageCount: number,
  shapeOf: (index: number) => PageShape | undefined,
  imageWidth: number,
): RailLayout {
  const tops: number[] = new Array(pageCount);
  const heights: number[] = new Array(pageCount);
  let y = 0;
  for (let i = 0; i < pageCount; i++) {
    const shape = shapeOf(i);
    const ratio = shape && shape.width > 0 && shape.height > 0 ? shape.height / shape.width : 11 / 8.5;
    tops[i] = y;
    heights[i] = imageWidth * ratio + 2 * ENTRY_BORDER;
    y += heights[i] + (i + 1 < pageCount ? RAIL_GAP : 0);
  }
  return { tops, heights, total: y };
}

/**
 * The entries (first, last; inclusive) that reach into the band from `from` to `to`, in the
 * layout's coordinates; null when none does.
 */
export function entriesIn(layout: RailLayout, from: number, to: number): [number, number] | null {
  const n = layout.tops.length;
  if (n === 0 || to < from) return null;
  // The first entry whose bottom is at or below `from`.
  let lo = 0;
  let hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (layout.tops[mid] + layout.heights[mid] < from) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= n || layout.tops[lo] > to) return null;
  let last = lo;
  while (last + 1 < n && layout.tops[last + 1] <= to) last++;
  return [lo, last];
}

/**
 * The rail's scroll position that shows entry `index` whole, moving as little as possible
 * from `scrollTop` (nothing when it is already in view). `viewport` is the rail's inner height.
 */
export function scrollToShow(layout: RailLayout, index: number, scrollTop: number, viewport: number): number {
  if (index < 0 || index >= layout.tops.length) return scrollTop;
  const top = RAIL_PADDING + layout.tops[index];
  const bottom = top + layout.heights[index];
  if (top < scrollTop) return Math.max(0, top - RAIL_PADDING);
  if (bottom > scrollTop + viewport) return bottom + RAIL_PADDING - viewport;
  return scrollTop;
}
