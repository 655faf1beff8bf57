import { describe, expect, it } from "vitest";
import { pageIndicatorWidth } from "../../src/viewer/pageIndicator";

describe("page indicator width", () => {
  it.each([
    [0, "4ch"],
    [9, "4ch"],
    [10, "6ch"],
    [120, "8ch"],
    [2000, "10ch"],
    [Number.NaN, "4ch"],
  ])("a document of %s pages keeps %s for its widest page number", (count, width) => {
    expect(pageIndicatorWidth(count)).toBe(width);
  });
});
