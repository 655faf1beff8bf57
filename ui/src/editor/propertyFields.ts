// The inputs of the element property panel, per element kind.

import { EDITOR_FONTS } from "./fonts";
import { anyNumber, fraction, notNegative, positive, type NumberRule } from "./inputs";
import type { ElementType } from "./types";

export type PropertyInput =
  | { kind: "number"; label: string; prop: string; step?: number; rule: NumberRule }
  | { kind: "colour"; label: string; prop: string; clearable: boolean }
  | { kind: "text"; label: string; prop: string }
  | { kind: "choice"; label: string; prop: string; options: { label: string; value: string }[]; fallback: string }
  | { kind: "hint"; text: string }
  | { kind: "imagePreview" }
  | { kind: "separator" };

/** Sizes must be above 0 (a font size of 0 is refused); widths and radii not below 0; opacity 0 to 1. */
const RULES: Record<string, NumberRule> = {
  w: positive,
  h: positive,
  rx: positive,
  ry: positive,
  fontSize: positive,
  strokeWidth: notNegative,
  cornerRadius: notNegative,
  opacity: fraction,
};

const num = (label: string, prop: string, step?: number): PropertyInput => ({
  kind: "number",
  label,
  prop,
  rule: RULES[prop] ?? anyNumber,
  ...(step ? { step } : {}),
});
/** Fills and strokes can be cleared; a text always has a colour. */
const colour = (label: string, prop: string): PropertyInput => ({ kind: "colour", label, prop, clearable: prop !== "color" });

export const PROPERTY_INPUTS: Record<ElementType, PropertyInput[]> = {
  rect: [num("X", "x"), num("Y", "y"), num("W", "w"), num("H", "h"), colour("Fill", "fill"), colour("Stroke", "stroke"), num("Stroke W", "strokeWidth", 0.5), num("Radius", "cornerRadius")],
  text: [
    num("X", "x"),
    num("Y", "y"),
    { kind: "text", label: "Content", prop: "content" },
    { kind: "hint", text: "Use " + "{{key}}" + " for field variables" },
    num("Size", "fontSize"),
    { kind: "choice", label: "Font", prop: "fontFamily", options: EDITOR_FONTS.map((f) => ({ label: f, value: f })), fallback: "Helvetica" },
    colour("Color", "color"),
    {
      kind: "choice",
      label: "Align",
      prop: "align",
      options: [
        { label: "Left", value: "left" },
        { label: "Center", value: "center" },
        { label: "Right", value: "right" },
      ],
      fallback: "left",
    },
  ],
  line: [num("X1", "x1"), num("Y1", "y1"), num("X2", "x2"), num("Y2", "y2"), colour("Stroke", "stroke"), num("Stroke W", "strokeWidth", 0.5)],
  ellipse: [num("CX", "cx"), num("CY", "cy"), num("RX", "rx"), num("RY", "ry"), colour("Fill", "fill"), colour("Stroke", "stroke"), num("Stroke W", "strokeWidth", 0.5)],
  image: [num("X", "x"), num("Y", "y"), num("W", "w"), num("H", "h"), { kind: "imagePreview" }],
  path: [{ kind: "text", label: "Path (d)", prop: "d" }, colour("Fill", "fill"), colour("Stroke", "stroke"), num("Stroke W", "strokeWidth", 0.5)],
};

/** The inputs every kind has after its own. */
export const COMMON_INPUTS: PropertyInput[] = [{ kind: "separator" }, num("Opacity", "opacity", 0.1), num("Rotation", "rotation")];

export function propertyInputs(type: ElementType): PropertyInput[] {
  return [...(PROPERTY_INPUTS[type] ?? []), ...COMMON_INPUTS];
}
