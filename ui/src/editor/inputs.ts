// How the editor's inputs turn typed text into stored values, and stored values into text.

/** Typed text read as a decimal number; null when it does not read as one (the stored value then stays). */
export function readNumber(text: string): number | null {
  const v = parseFloat(text);
  return Number.isFinite(v) ? v : null;
}

/** Which numbers an input takes; any other is refused and the stored value stays. */
export type NumberRule = (v: number) => boolean;

export const anyNumber: NumberRule = () => true;
export const positive: NumberRule = (v) => v > 0;
export const notNegative: NumberRule = (v) => v >= 0;
export const fraction: NumberRule = (v) => v >= 0 && v <= 1;

/**
 * What typing `text` into a number input stores: the number, or null when the text does not
 * read as one or the rule refuses it (an emptied field keeps the previous value).
 */
export function typedNumber(text: string, rule: NumberRule = anyNumber): number | null {
  const v = readNumber(text);
  return v !== null && rule(v) ? v : null;
}

/** The input's text is something the user must correct (not merely empty). */
export function isRefused(text: string, rule: NumberRule = anyNumber): boolean {
  return text.trim() !== "" && typedNumber(text, rule) === null;
}

/** Shown numbers keep at most two decimals: 24.675674 shows as 24.68. */
export const SHOWN_DECIMALS = 2;

/** What a number input shows: the property rounded for display, or nothing when it is absent. */
export function numberInputValue(v: unknown): string {
  if (typeof v !== "number" || !Number.isFinite(v)) return "";
  const k = 10 ** SHOWN_DECIMALS;
  return String(Math.round(v * k) / k + 0);
}

/** What a colour input shows: the property, or #000000 when it is absent. */
export function colourInputValue(v: unknown): string {
  return typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : "#000000";
}

/** A colour is set (it paints): "#rrggbb". Absent, empty, "none" and other texts show an empty swatch. */
export function isColourSet(v: unknown): boolean {
  return typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v);
}
