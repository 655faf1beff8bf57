/**
 * Fetches the thumbnails of pages 0 … pageCount − 1 one at a time, each after the previous
 * answer. A failed page is skipped; the loop stops as soon as `cancelled` says so, and an
 * answer that arrives after cancellation is not stored.
 */
export async function loadThumbnails(
  pageCount: number,
  fetchOne: (pageIndex: number) => Promise<string>,
  store: (pageIndex: number, image: string) => void,
  cancelled: () => boolean,
): Promise<void> {
  for (let i = 0; i < pageCount; i++) {
    if (cancelled()) return;
    try {
      const image = await fetchOne(i);
      if (cancelled()) return;
      store(i, image);
    } catch {
      // this page keeps its placeholder
    }
  }
}
