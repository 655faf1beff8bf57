// The cases the PDF writer and the preview must agree on, from the files the C++ tests read too
// (tests/shared_cases): changing an expected value there fails both suites.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import colorCases from "../../../tests/shared_cases/colors.json";
import placeholderCases from "../../../tests/shared_cases/placeholders.json";
import rotatedCases from "../../../tests/shared_cases/rotated_bounds.json";
import sizeCases from "../../../tests/shared_cases/default_sizes.json";
import lookCases from "../../../tests/shared_cases/generated_looks.json";
import fontCases from "../../../tests/shared_cases/font_mapping.json";
import type { StampTemplate } from "../../src/ipc/records";
import { defaultElements, normalizeTemplate } from "../../src/preview/defaults";
import { previewFrame, rotatedBounds } from "../../src/preview/frame";
import { placementSize, turnedSize } from "../../src/viewer/placement";
import { darkenColor, linePaint, parseColor, shapePaint, textPaint } from "../../src/preview/colors";
import { fillPlaceholders } from "../../src/preview/placeholders";
import { screenFont } from "../../src/preview/fonts";
import { canvasFont } from "../../src/editor/fonts";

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

describe("shared rotated bounds", () => {
  it.each(rotatedCases.cases.map((c) => [c.width, c.height, c.rotation, c.box] as const))(
    "%d x %d turned by %j spans %j",
    (width, height, rotation, box) => {
      const [x0, y0, x1, y1] = box;
      const { bw, bh } = rotatedBounds(width, height, rotation ?? 0);
      expect(bw).toBeCloseTo(x1 - x0, 5);
      expect(bh).toBeCloseTo(y1 - y0, 5);
      // The preview's view box and the placement's turned outline are the same box.
      const frame = previewFrame(width, height, 1, rotation);
      [x0, y0, x1 - x0, y1 - y0].forEach((v, i) => expect(frame.viewBox[i]).toBeCloseTo(v, 5));
      const turned = turnedSize(width, height, rotation);
      expect(turned.width).toBeCloseTo(x1 - x0, 5);
      expect(turned.height).toBeCloseTo(y1 - y0, 5);
    },
  );
});

const template = (fields: number, width: number | null, height: number | null): StampTemplate => ({
  id: "t",
  name: "T",
  color: "#5533cc",
  fields: Array.from({ length: fields }, (_, i) => ({ key: `k${i}`, label: `L${i}`, field_type: "text", default_value: "" })),
  width,
  height,
});

describe("shared default sizes", () => {
  it.each(sizeCases.cases.map((c) => [c.fields, c.width, c.height, c.expected] as const))(
    "%d fields, width %j, height %j: placed at %j",
    (fields, width, height, expected) => {
      const t = template(fields, width, height);
      // The stamp dropped, the ghost dragged and the drawing generated all have this size.
      expect(placementSize(t)).toEqual(expected);
      const n = normalizeTemplate(t);
      expect({ width: n.width, height: n.height }).toEqual(expected);
      expect(defaultElements(t)[0]).toMatchObject({ w: expected.width, h: expected.height });
    },
  );
});

describe("shared generated looks", () => {
  it.each(lookCases.cases.map((c) => [c.template.id, c.template, c.elements] as const))(
    "%s",
    (_id, t, elements) => {
      expect(defaultElements(t as StampTemplate)).toEqual(elements);
    },
  );
});

/** The @font-face rules of the page: family, weight, style → the file's address. */
function fontFaces(): Map<string, string> {
  // Built from parts: the bundler would turn a literal `new URL(…, import.meta.url)` into an asset.
  const here = import.meta.url;
  const css = readFileSync(new URL("../../src/" + "styles/fonts.css", here), "utf8");
  const faces = new Map<string, string>();
  for (const rule of css.matchAll(/@font-face\s*\{([^}]*)\}/g)) {
    const prop = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(rule[1])?.[1].trim() ?? "";
    const family = prop("font-family").replace(/"/g, "");
    const weight = prop("font-weight") === "700" ? "bold" : prop("font-weight") === "400" ? "normal" : prop("font-weight");
    faces.set(`${family}/${weight}/${prop("font-style")}`, /url\("([^"]+)"\)/.exec(prop("src"))?.[1] ?? "");
  }
  return faces;
}

describe("shared font mapping", () => {
  const faces = fontFaces();
  it.each(fontCases.cases.map((c) => [c.family, c.standard, c.screen, c.embedded] as const))(
    "%j is drawn as %s on screen as %j",
    (family, standard, screen, embedded) => {
      const font = screenFont(family);
      expect(font.family.split(",")[0].replace(/'/g, "")).toBe(screen.face);
      expect({ weight: font.weight, style: font.style }).toEqual({ weight: screen.weight, style: screen.style });
      // The editor's canvas draws the same face.
      const canvas = canvasFont(family);
      expect(canvas.family).toBe(font.family);
      const words = [screen.weight === "bold" ? "bold" : "", screen.style === "italic" ? "italic" : ""].filter(Boolean);
      expect(canvas.style).toBe(words.join(" ") || "normal");
      // The page has that face, and for a standard font it is the file the PDF's font stands for.
      const url = faces.get(`${screen.face}/${screen.weight}/${screen.style}`);
      expect(url).toBeTruthy();
      if (standard) expect(url).toBe(`./fonts/standard/${standard}`);
      // Poppins: the very file the PDF embeds (the built-in face of that name).
      else expect(url).toBe(`./fonts/${embedded.face}.ttf`);
    },
  );
});
