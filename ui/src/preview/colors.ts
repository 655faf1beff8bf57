// Colour helpers for stamp drawings. Colours are "#" and six hexadecimal digits; nothing else
// is one, on screen as in the PDF (tests/shared_cases/colors.json holds both to it).

const HEX6 = /^#[0-9a-fA-F]{6}$/;

/** True for "#" followed by exactly six hexadecimal digits. */
export function isHexColor(value: string | null | undefined): value is string {
  return typeof value === "string" && HEX6.test(value);
}

/** The channels 0-255 of a colour, or null for a text that is not one. */
export function parseColor(value: string | null | undefined): [number, number, number] | null {
  if (!isHexColor(value)) return null;
  return [1, 3, 5].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

function adjust(c: string, channel: (v: number) => number): string {
  if (!isHexColor(c)) return c;
  const digits = c.slice(1);
  let out = "#";
  for (let i = 0; i < 6; i += 2) {
    const v = parseInt(digits.slice(i, i + 2), 16);
    // Halves round upwards; the epsilon absorbs binary fractions such as 0.5 - 1e-16.
    const rounded = Math.min(255, Math.max(0, Math.floor(channel(v) + 0.5 + 1e-9)));
    out += rounded.toString(16).padStart(2, "0");
  }
  return out;
}

/** Each channel multiplied by k. Anything that is not a colour comes back unchanged. */
export function darkenColor(c: string, k: number): string {
  return adjust(c, (v) => v * k);
}

/** Each channel moved towards 255 by the fraction k. Anything that is not a colour comes back unchanged. */
export function lightenColor(c: string, k: number): string {
  return adjust(c, (v) => v + (255 - v) * k);
}

/** The paint of a fill or stroke: a valid colour, else "none" (nothing is painted). */
export function shapePaint(value: string | null | undefined): string {
  return isHexColor(value) ? value : "none";
}

/** The stroke of a line: black when none is given, nothing when it is not a valid colour. */
export function linePaint(value: string | null | undefined): string {
  if (value === undefined || value === null || value === "") return "#000000";
  return shapePaint(value);
}

/** The colour of a text: black unless a valid colour is given. */
export function textPaint(value: string | null | undefined): string {
  return isHexColor(value) ? value : "#000000";
}
