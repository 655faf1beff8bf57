// The page toolbar keeps its place while the page number grows: the "N / M" indicator is as
// wide as its widest text for the document from the start.

/**
 * The width of the page indicator of a document of `pageCount` pages: room for the page number
 * and the count, each as many digits as the count has. Digits are tabular (viewer.css: one
 * "ch" each); the " / " between them takes about two.
 */
export function pageIndicatorWidth(pageCount: number): string {
  const digits = String(Number.isFinite(pageCount) ? Math.max(0, Math.floor(pageCount)) : 0).length;
  return `${2 * digits + 2}ch`;
}
