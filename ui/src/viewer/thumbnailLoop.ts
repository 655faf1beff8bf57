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
 * while their entry is visible, at most `maxInFlight` at a time, those in focus (the rail's own
 * view, setFocus) first, then the nearest to it, lowest first among equals. An entry that came
 * into view by scrolling is asked for only once it has stayed `settleMs`, or once the rail has
 * come to rest (no entry came or went for `restMs`), so a rail flung past thousands of entries
 * asks for none of those it only flew by. An entry that scrolls away
 * before its request was sent is never asked for; one that scrolls away while its request is on
 * its way has the request withdrawn (its AbortSignal fires), so the loader moves on at once and
 * asks again if the entry comes back. A page whose request failed keeps its placeholder and is
 * not asked for again. After stop() nothing more is asked for, requests on their way are
 * withdrawn and late answers are dropped (handed to `discard`).
 */
export class VisibleThumbnailLoader {
  /** Visible pages, with the time (Date.now) from which they may be asked for. */
  private readonly visible = new Map<number, number>();
  private readonly done = new Set<number>();
  private readonly inFlight = new Map<number, AbortController>();
  private focus: [number, number] | null = null;
  /** When the last entry came into view by scrolling (Date.now). */
  private lastScroll = -Infinity;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private stopped = false;

  constructor(
    private readonly fetchOne: (pageIndex: number, signal: AbortSignal) => Promise<string>,
    private readonly store: (pageIndex: number, image: string) => void,
    private readonly maxInFlight = 1,
    private readonly discard: (image: string) => void = () => {},
    private readonly settleMs = 0,
    private readonly restMs = settleMs,
  ) {}

  /**
   * Marks entries as visible or not, then asks for what is missing. `scrolledIn`: they came
   * into view by scrolling, so they wait `settleMs` before they are asked for.
   */
  setVisible(pageIndexes: Iterable<number>, isVisible: boolean, scrolledIn = false): void {
    const now = Date.now();
    const from = scrolledIn ? now + this.settleMs : 0;
    for (const i of pageIndexes) {
      if (isVisible) {
        if (this.visible.has(i)) continue;
        this.visible.set(i, from);
        if (scrolledIn) this.lastScroll = now;
      } else {
        this.visible.delete(i);
        this.withdraw(i);
      }
    }
    this.pump();
  }

  /** The entries the rail shows (not only about to): asked for before the others. */
  setFocus(range: [number, number] | null): void {
    this.focus = range;
  }

  stop(): void {
    this.stopped = true;
    this.visible.clear();
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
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

  /** How far page `i` lies from the focus (0 inside it, or without one). */
  private distance(i: number): number {
    const f = this.focus;
    if (!f) return 0;
    return i < f[0] ? f[0] - i : i > f[1] ? i - f[1] : 0;
  }

  /** The next page to ask for, or the time (Date.now) at which one may be asked for. */
  private next(): { page: number } | { at: number } | null {
    const now = Date.now();
    const rest = this.lastScroll + this.restMs;
    let best: number | null = null;
    let at = Infinity;
    for (const [i, from] of this.visible) {
      if (this.done.has(i) || this.inFlight.has(i)) continue;
      if (from > now && rest > now) {
        at = Math.min(at, from, rest);
        continue;
      }
      if (best === null || this.distance(i) < this.distance(best) || (this.distance(i) === this.distance(best) && i < best)) {
        best = i;
      }
    }
    if (best !== null) return { page: best };
    return at < Infinity ? { at } : null;
  }

  private pump(): void {
    while (!this.stopped && this.inFlight.size < this.maxInFlight) {
      const next = this.next();
      if (next === null) return;
      if ("at" in next) {
        // Entries still settling: look again when the first of them has.
        if (this.timer !== null) clearTimeout(this.timer);
        this.timer = setTimeout(() => {
          this.timer = null;
          this.pump();
        }, next.at - Date.now());
        return;
      }
      const page = next.page;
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
