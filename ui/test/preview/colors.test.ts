import { describe, expect, it } from "vitest";
import { darkenColor, lightenColor, linePaint, shapePaint, textPaint } from "../../src/preview/colors";

describe("darkenColor and lightenColor", () => {
  it.each([
    ["#5533cc", 0.6, "#331f7a"],
    ["#ffffff", 0.5, "#808080"], // 127.5 rounds up
    ["#000000", 0.6, "#000000"],
    ["#FF8000", 1, "#ff8000"],
  ])("darkenColor(%s, %s) = %s", (c, k, want) => {
    expect(darkenColor(c, k)).toBe(want);
  });

  it.each([
    ["#5533cc", 0.92, "#f1effb"],
    ["#000000", 0.5, "#808080"],
    ["#ffffff", 0.3, "#ffffff"],
  ])("lightenColor(%s, %s) = %s", (c, k, want) => {
    expect(lightenColor(c, k)).toBe(want);
  });

  // "5533cc" and "##5533cc" are no colours either (tests/shared_cases/colors.json).
  it.each(["#ABC", "red", "", "#12345", "#1234567", "#gggggg", "rgb(1,2,3)", "5533cc", "##5533cc"])(
    "returns %j unchanged",
    (c) => {
      expect(darkenColor(c, 0.6)).toBe(c);
      expect(lightenColor(c, 0.6)).toBe(c);
    },
  );
});

describe("paints", () => {
  it.each([
    ["#aa00ff", "#aa00ff"],
    [undefined, "none"],
    [null, "none"],
    ["", "none"],
    ["transparent", "none"],
    ["red", "none"],
    ["#abc", "none"],
  ])("shape paint of %j is %s", (value, want) => {
    expect(shapePaint(value)).toBe(want);
  });

  it.each([
    [undefined, "#000000"],
    ["", "#000000"],
    ["#00ff00", "#00ff00"],
    ["blue", "none"],
  ])("line stroke of %j is %s", (value, want) => {
    expect(linePaint(value)).toBe(want);
  });

  it.each([
    [undefined, "#000000"],
    ["purple", "#000000"],
    ["#123456", "#123456"],
  ])("text colour of %j is %s", (value, want) => {
    expect(textPaint(value)).toBe(want);
  });
});
