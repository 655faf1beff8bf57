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

/**
 * Thumbnails of the rail entries that are visible (or about to be): pages are asked for only
 * while their entry is visible, the lowest page first, at most `maxInFlight` at a time. An
 * entry that scrolls away before its request was sent is never asked for; one that scrolls
 * away while its request is on its way has the request withdrawn (its AbortSignal fires), so
 * the loader moves on at once and asks again if the entry comes back. A page whose request
 * failed keeps its placeholder and is not asked for again. After stop() nothing more is asked
 * for, requests on their way are withdrawn and late answers are dropped (handed to `discard`).
 */
export class VisibleThumbnailLoader {
  private readonly visible = new Set<number>();
  private readonly done = new Set<number>();
  private readonly inFlight = new Map<number, AbortController>();
  private stopped = false;

  constructor(
    private readonly fetchOne: (pageIndex: number, signal: AbortSignal) => Promise<string>,
    private readonly store: (pageIndex: number, image: string) => void,
    private readonly maxInFlight = 1,
    private readonly discard: (image: string) => void = () => {},
  ) {}

  /** Marks entries as visible or not, then asks for what is missing. */
  setVisible(pageIndexes: Iterable<number>, isVisible: boolean): void {
    for (const i of pageIndexes) {
      if (isVisible) {
        this.visible.add(i);
      } else {
        this.visible.delete(i);
        this.withdraw(i);
      }
    }
    this.pump();
  }

  stop(): void {
    this.stopped = true;
    this.visible.clear();
    for (const i of [...this.inFlight.keys()]) this.withdraw(i);
  }

  /** Pages asked for and not yet answered. */
  pending(): number[] {
    return [...this.inFlight.keys()];
  }

  private withdraw(page: number): void {
    const request = this.inFlight.get(page);
    if (!request) return;
    this.inFlight.delete(page);
    request.abort();
  }

  private next(): number | null {
    let best: number | null = null;
    for (const i of this.visible) {
      if (this.done.has(i) || this.inFlight.has(i)) continue;
      if (best === null || i < best) best = i;
    }
    return best;
  }

  private pump(): void {
    while (!this.stopped && this.inFlight.size < this.maxInFlight) {
      const page = this.next();
      if (page === null) return;
      const request = new AbortController();
      this.inFlight.set(page, request);
      const current = () => this.inFlight.get(page) === request;
      this.fetchOne(page, request.signal)
        .then(
          (image) => {
            if (current() && !this.stopped) {
              this.done.add(page);
              this.store(page, image);
            } else {
              this.discard(image); // withdrawn or stopped: an answer nobody waits for
            }
          },
          () => {
            if (current()) this.done.add(page); // a failure keeps its placeholder
          },
        )
        .finally(() => {
          if (!current()) return; // withdrawn: its slot was given back then
          this.inFlight.delete(page);
          this.pump();
        });
    }
  }
}
