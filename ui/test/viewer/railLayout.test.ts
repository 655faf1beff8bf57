import { describe, expect, it } from "vitest";
import { entriesIn, ENTRY_BORDER, RAIL_GAP, RAIL_PADDING, railLayout, scrollToShow } from "../../src/viewer/railLayout";

// Pages 100 wide: portrait 100 × 200, landscape 100 × 50, unknown (8.5 × 11).
const shapes = [
  { width: 100, height: 200 },
  { width: 100, height: 50 },
  undefined,
  { width: 0, height: 10 },
];

describe("railLayout", () => {
  it("stacks entries of their pages' shapes with the gap between them", () => {
    const layout = railLayout(4, (i) => shapes[i], 100);
    const b = 2 * ENTRY_BORDER;
    expect(layout.heights).toEqual([200 + b, 50 + b, (100 * 11) / 8.5 + b, (100 * 11) / 8.5 + b]);
    expect(layout.tops[0]).toBe(0);
    expect(layout.tops[1]).toBe(200 + b + RAIL_GAP);
    expect(layout.tops[2]).toBe(200 + b + RAIL_GAP + 50 + b + RAIL_GAP);
    expect(layout.total).toBe(layout.tops[3] + layout.heights[3]);
    expect(railLayout(0, () => undefined, 100)).toEqual({ tops: [], heights: [], total: 0 });
  });

  it("finds the entries in a band quickly, also among thousands", () => {
    // Entries 100 high, 8 apart: entry i spans [108 i, 108 i + 100].
    const layout = railLayout(5000, () => ({ width: 96, height: 96 }), 96);
    expect(layout.heights[0]).toBe(100);
    const cases: [number, number, [number, number] | null][] = [
      [0, 0, [0, 0]],
      [0, 100, [0, 0]],
      [101, 107, null], // only the gap
      [100, 108, [0, 1]],
      [-600, 50, [0, 0]],
      [108 * 4000 + 50, 108 * 4000 + 500, [4000, 4004]],
      [108 * 4999 + 101, 1e9, null],
      [108 * 4999, 1e9, [4999, 4999]],
      [50, 10, null],
    ];
    for (const [from, to, expected] of cases) expect(entriesIn(layout, from, to)).toEqual(expected);
  });

  it("scrolls as little as shows the current page whole", () => {
    const layout = railLayout(50, () => ({ width: 96, height: 96 }), 96); // 100 high, 108 apart
    const viewport = 500;
    const at = (i: number) => RAIL_PADDING + 108 * i;
    expect(scrollToShow(layout, 2, 0, viewport)).toBe(0); // already in view
    expect(scrollToShow(layout, 10, 0, viewport)).toBe(at(10) + 100 + RAIL_PADDING - viewport); // below
    expect(scrollToShow(layout, 3, 2000, viewport)).toBe(at(3) - RAIL_PADDING); // above
    expect(scrollToShow(layout, 0, 2000, viewport)).toBe(0);
    expect(scrollToShow(layout, 50, 123, viewport)).toBe(123); // no such entry
  });
});
