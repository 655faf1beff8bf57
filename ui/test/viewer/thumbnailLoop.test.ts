import { describe, expect, it } from "vitest";
import { loadThumbnails } from "../../src/viewer/thumbnailLoop";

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
