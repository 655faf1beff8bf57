// The cases the PDF writer and the preview must agree on, from the files the C++ tests read too
// (tests/shared_cases): changing an expected value there fails both suites.
import { describe, expect, it } from "vitest";
import colorCases from "../../../tests/shared_cases/colors.json";
import placeholderCases from "../../../tests/shared_cases/placeholders.json";
import { darkenColor, linePaint, parseColor, shapePaint, textPaint } from "../../src/preview/colors";
import { fillPlaceholders } from "../../src/preview/placeholders";

describe("shared placeholder cases", () => {
  it.each(placeholderCases.cases.map((c) => [c.text, c.fields, c.name, c.expected] as const))(
    "%j with %j and name %j gives %j",
    (text, fields, name, expected) => {
      expect(fillPlaceholders(text, fields as Record<string, string>, name)).toBe(expected);
    },
  );
});

describe("shared colour cases", () => {
  it.each(colorCases.cases.map((c) => [c.text, c.rgb] as const))("%j is %j", (text, rgb) => {
    expect(parseColor(text)).toEqual(rgb);
    // What is painted follows from it: the colour itself, or nothing (a text: black).
    expect(shapePaint(text)).toBe(rgb ? text : "none");
    expect(textPaint(text)).toBe(rgb ? text : "#000000");
    if (text !== "") expect(linePaint(text)).toBe(rgb ? text : "none");
    // The derived shades of the generated look exist only for colours.
    if (!rgb) expect(darkenColor(text, 0.6)).toBe(text);
  });
});
