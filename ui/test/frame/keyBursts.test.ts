import { describe, expect, it } from "vitest";
import { BURST_PAUSE_MS, nextBurst, type KeyBurst } from "../../src/frame/keyBursts";

describe("key presses in bursts", () => {
  const run = (presses: [string, number][]) => {
    let n = 0;
    let burst: KeyBurst | null = null;
    return presses.map(([key, at]) => {
      burst = nextBurst(burst, key, at, () => `g${++n}`);
      return burst.gesture;
    });
  };

  it.each([
    ["one press", [["a:nudge", 0]], ["g1"]],
    ["quick presses of the same kind: one burst", [["a:nudge", 0], ["a:nudge", 30], ["a:nudge", 900]], ["g1", "g1", "g1"]],
    ["the pause is measured from the last press", [["a:nudge", 0], ["a:nudge", BURST_PAUSE_MS], ["a:nudge", 2 * BURST_PAUSE_MS]], ["g1", "g1", "g1"]],
    ["a longer pause starts a new one", [["a:nudge", 0], ["a:nudge", BURST_PAUSE_MS + 1]], ["g1", "g2"]],
    ["another kind starts a new one", [["a:nudge", 0], ["a:turn", 10], ["a:nudge", 20]], ["g1", "g2", "g3"]],
    ["another stamp starts a new one", [["a:nudge", 0], ["b:nudge", 10]], ["g1", "g2"]],
    ["a clock that went back starts a new one", [["a:nudge", 500], ["a:nudge", 100]], ["g1", "g2"]],
  ] as [string, [string, number][], string[]][])("%s", (_name, presses, gestures) => {
    expect(run(presses)).toEqual(gestures);
  });
});
