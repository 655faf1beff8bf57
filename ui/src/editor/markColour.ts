// Changing a stamp's mark colour: the elements painted in the old mark colour, or in a lighter
// or darker shade of it (a tinted background, a darker text), follow it to the new one.

import { darkenColor, lightenColor, parseColor } from "../preview/colors";
import type { StampElement } from "./types";

/** How a colour derives from the mark colour. */
export type Shade = { kind: "same" } | { kind: "lighter" | "darker"; k: number };

type Rgb = readonly [number, number, number];

/** The properties of an element that hold a colour. */
const PAINTS = ["fill", "stroke", "color"] as const;

const hex = (rgb: Rgb) => "#" + rgb.map((v) => v.toString(16).padStart(2, "0")).join("");

/**
 * The k in (0, 1) for which lightening or darkening c by k gives x (±1 per channel), or null.
 * A factor of two decimals that gives x exactly is preferred: colours are rounded to whole
 * channels, so the factor read back from them is only near the one they were made with.
 */
function factor(x: Rgb, c: Rgb, kind: "lighter" | "darker"): number | null {
  let num = 0;
  let den = 0;
  for (let i = 0; i < 3; i++) {
    num += kind === "lighter" ? x[i] - c[i] : x[i];
    den += kind === "lighter" ? 255 - c[i] : c[i];
  }
  if (den === 0) return null;
  const k = num / den;
  if (!(k > 0 && k < 1)) return null;
  const derive = kind === "lighter" ? lightenColor : darkenColor;
  const off = (f: number) => {
    const back = parseColor(derive(hex(c), f));
    return back ? Math.max(...back.map((v, i) => Math.abs(v - x[i]))) : Infinity;
  };
  const round = Math.round(k * 100) / 100;
  if (round > 0 && round < 1 && off(round) === 0) return round;
  return off(k) <= 1 ? k : null;
}

/**
 * How `colour` derives from the mark colour `mark`: the same colour (any letter case), a lighter
 * shade (each channel moved towards white by one factor k) or a darker one (each channel
 * multiplied by k), as the library's stamps derive their tints and texts; null when it does not
 * (white and black are no shades: k would be 1 or 0).
 */
export function shadeOf(colour: string | null | undefined, mark: string | null | undefined): Shade | null {
  const x = parseColor(colour);
  const c = parseColor(mark);
  if (!x || !c) return null;
  if (x.every((v, i) => v === c[i])) return { kind: "same" };
  for (const kind of ["lighter", "darker"] as const) {
    const k = factor(x, c, kind);
    if (k !== null) return { kind, k };
  }
  return null;
}

/** The colour that stands to `mark` as `shade` says. */
export function applyShade(shade: Shade, mark: string): string {
  if (shade.kind === "same") return mark.toLowerCase();
  return shade.kind === "lighter" ? lightenColor(mark.toLowerCase(), shade.k) : darkenColor(mark.toLowerCase(), shade.k);
}

/** How many elements have a colour that is the mark colour or a shade of it. */
export function elementsInMarkColour(elements: readonly StampElement[], mark: string | null | undefined): number {
  return elements.filter((el) => PAINTS.some((p) => shadeOf((el as unknown as Record<string, unknown>)[p] as string, mark) !== null))
    .length;
}

/**
 * The elements after the mark colour changed from `from` to `to`: every fill, stroke and text
 * colour that was `from` or a shade of it becomes the same shade of `to`; everything else is
 * kept, and an element that changes is a new object. Nothing changes when either is not a
 * colour.
 */
export function recolourElements(elements: readonly StampElement[], from: string | null | undefined, to: string): StampElement[] {
  if (!parseColor(from) || !parseColor(to)) return [...elements];
  return elements.map((el) => {
    const record = el as unknown as Record<string, unknown>;
    let next: Record<string, unknown> | null = null;
    for (const p of PAINTS) {
      const value = record[p];
      if (typeof value !== "string") continue;
      const shade = shadeOf(value, from);
      if (!shade) continue;
      next ??= { ...record };
      next[p] = applyShade(shade, to);
    }
    return (next ?? el) as StampElement;
  });
}
