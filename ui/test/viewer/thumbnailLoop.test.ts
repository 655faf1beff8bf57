import { afterEach, describe, expect, it, vi } from "vitest";
import { VisibleThumbnailLoader, loadThumbnails } from "../../src/viewer/thumbnailLoop";

describe("loadThumbnails", () => {
  it("asks one page at a time and skips a failed page", async () => {
    const log: string[] = [];
    let inFlight = 0;
    await loadThumbnails(
      3,
      async (i) => {
        inFlight++;
        expect(inFlight).toBe(1);
        log.push(`ask ${i}`);
        await Promise.resolve();
        inFlight--;
        if (i === 1) throw new Error("bad page");
        return `img${i}`;
      },
      (i, img) => log.push(`store ${i} ${img}`),
      () => false,
    );
    expect(log).toEqual(["ask 0", "store 0 img0", "ask 1", "ask 2", "store 2 img2"]);
  });

  it("stops and drops a late answer once cancelled", async () => {
    let cancelled = false;
    const stored: number[] = [];
    const asked: number[] = [];
    await loadThumbnails(
      5,
      async (i) => {
        asked.push(i);
        if (i === 1) cancelled = true;
        return "x";
      },
      (i) => stored.push(i),
      () => cancelled,
    );
    expect(asked).toEqual([0, 1]);
    expect(stored).toEqual([0]);
  });
});

describe("VisibleThumbnailLoader", () => {
  const flush = () => new Promise((r) => setTimeout(r, 0));

  it("asks only for visible pages, lowest first, and never for one scrolled away before its turn", async () => {
    const asked: number[] = [];
    const stored: string[] = [];
    const answers = new Map<number, (img: string) => void>();
    const loader = new VisibleThumbnailLoader(
      (i) => {
        asked.push(i);
        return new Promise<string>((resolve) => answers.set(i, resolve));
      },
      (i, img) => stored.push(`${i}:${img}`),
    );
    loader.setVisible([40, 41, 42], true);
    expect(asked).toEqual([40]);
    loader.setVisible([41], false); // scrolled away before it was asked for
    answers.get(40)!("a");
    await flush();
    expect(asked).toEqual([40, 42]);
    loader.setVisible([3], true); // a page higher up comes into view
    answers.get(42)!("b");
    await flush();
    expect(asked).toEqual([40, 42, 3]);
    loader.setVisible([40], true); // already there: not asked again
    answers.get(3)!("c");
    await flush();
    expect(asked).toEqual([40, 42, 3]);
    expect(stored).toEqual(["40:a", "42:b", "3:c"]);
  });

  it("keeps a failed page on its placeholder and drops answers after stop, handing them back", async () => {
    const asked: number[] = [];
    const stored: number[] = [];
    const discarded: string[] = [];
    let release: (img: string) => void = () => {};
    const loader = new VisibleThumbnailLoader(
      (i) => {
        asked.push(i);
        if (i === 0) return Promise.reject(new Error("bad page"));
        return new Promise<string>((resolve) => (release = resolve));
      },
      (i) => stored.push(i),
      1,
      (img) => discarded.push(img),
    );
    loader.setVisible([0, 1, 2], true);
    await flush();
    expect(asked).toEqual([0, 1]);
    loader.stop();
    release("late");
    await flush();
    expect(asked).toEqual([0, 1]);
    expect(stored).toEqual([]);
    expect(discarded).toEqual(["late"]);
  });

  it("withdraws a request whose entry scrolls away, moves on at once and asks again when it comes back", async () => {
    const asked: number[] = [];
    const stored: string[] = [];
    const discarded: string[] = [];
    const answers = new Map<number, (img: string) => void>();
    const signals = new Map<number, AbortSignal>();
    const loader = new VisibleThumbnailLoader(
      (i, signal) => {
        asked.push(i);
        signals.set(i, signal);
        return new Promise<string>((resolve) => answers.set(i, resolve));
      },
      (i, img) => stored.push(`${i}:${img}`),
      1,
      (img) => discarded.push(img),
    );
    loader.setVisible([10, 11], true);
    expect(asked).toEqual([10]);
    loader.setVisible([10], false); // scrolled away while on its way
    expect(signals.get(10)!.aborted).toBe(true);
    expect(asked).toEqual([10, 11]); // the slot went to the next entry without waiting
    expect(loader.pending()).toEqual([11]);
    answers.get(10)!("late"); // came anyway: nobody waits for it
    await flush();
    expect(discarded).toEqual(["late"]);
    answers.get(11)!("b");
    await flush();
    loader.setVisible([10], true); // back in view: asked again
    expect(asked).toEqual([10, 11, 10]);
    answers.get(10)!("a");
    await flush();
    expect(stored).toEqual(["11:b", "10:a"]);

    loader.setVisible([12], true);
    expect(signals.get(12)!.aborted).toBe(false);
    loader.stop(); // the document went: what is on its way is withdrawn
    expect(signals.get(12)!.aborted).toBe(true);
  });

  describe("on a rail that scrolls", () => {
    afterEach(() => vi.useRealTimers());
    const range = (a: number, b: number) => Array.from({ length: b - a + 1 }, (_, k) => a + k);

    it("asks for none of the entries a fling only flew by, then, once at rest, the ones in focus first", async () => {
      vi.useFakeTimers();
      const asked: number[] = [];
      const stored: number[] = [];
      const loader = new VisibleThumbnailLoader(
        (i) => {
          asked.push(i);
          return Promise.resolve(`img${i}`);
        },
        (i) => stored.push(i),
        1,
        () => {},
        80,
        30,
      );
      // Flung: every frame (16 ms) the rail has moved on by ten entries, four of them in view.
      for (let frame = 0; frame < 50; frame++) {
        const first = frame * 10;
        loader.setFocus([first + 3, first + 6]);
        if (frame > 0) loader.setVisible(range(first - 10, first - 1), false);
        loader.setVisible(range(first, first + 9), true, true);
        await vi.advanceTimersByTimeAsync(16);
      }
      expect(asked).toEqual([]);
      // At rest on 490–499 for 30 ms: those in view, then outwards from them.
      await vi.advanceTimersByTimeAsync(30 - 16 - 1);
      expect(asked).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(asked).toEqual([493, 494, 495, 496, 492, 497, 491, 498, 490, 499]);
      expect(stored).toEqual(asked);
    });

    it("asks at once for the entries a document starts with, and stop() ends the wait", async () => {
      vi.useFakeTimers();
      const asked: number[] = [];
      const loader = new VisibleThumbnailLoader(
        (i) => {
          asked.push(i);
          return new Promise<string>(() => {});
        },
        () => {},
        1,
        () => {},
        80,
      );
      loader.setVisible([0, 1], true);
      expect(asked).toEqual([0]);
      loader.setVisible([0], false);
      loader.setVisible([5], true, true);
      expect(asked).toEqual([0, 1]);
      loader.setVisible([1], false);
      expect(asked).toEqual([0, 1]);
      loader.stop();
      await vi.advanceTimersByTimeAsync(200);
      expect(asked).toEqual([0, 1]);
      expect(vi.getTimerCount()).toBe(0);
    });

    it("asks for an entry that stayed while the rail goes on scrolling slowly", async () => {
      vi.useFakeTimers();
      const asked: number[] = [];
      const loader = new VisibleThumbnailLoader(
        (i) => {
          asked.push(i);
          return new Promise<string>(() => {});
        },
        () => {},
        1,
        () => {},
        80,
        30,
      );
      // One entry comes every 20 ms (never at rest for 30 ms); the first has stayed 80 ms at 80.
      for (let k = 0; k < 5; k++) {
        loader.setVisible([10 + k], true, true);
        await vi.advanceTimersByTimeAsync(20);
      }
      expect(asked).toEqual([10]);
    });
  });
});
