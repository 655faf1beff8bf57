/**
 * Where and how a text element's line is drawn, so that it lands where the PDF writer puts it:
 * the baseline lies 0.72 × the font size below the element's `y` (the top of the line), and the
 * glyphs advance by the font's own widths, without kerning or optional ligatures, as in the
 * PDF's text.
 */

/** The baseline lies this share of the font size below a text element's `y`. */
export const BASELINE_DROP = 0.72;

/**
 * The web view rounds each glyph's advance to a whole unit of the size it lays text out at, so
 * a 9-point date comes out 6 % wider than the same text in the PDF. The line is laid out this
 * many times larger and scaled back down, which leaves that rounding a hundredth of a unit.
 */
export const LAYOUT_MAGNIFICATION = 100;

export interface TextPlacement {
  /** SVG transform from template units to the magnified text's own units. */
  transform: string;
  /** The font size to lay the line out at (magnified). */
  fontSize: number;
}

/** Rounds away binary noise (0.1 + 0.2) so that transforms read as the numbers they are. */
function tidy(value: number): number {
  return Number(value.toFixed(6));
}

/** The placement of a line whose anchor is (x, y), `y` the top of the line. */
export function textPlacement(x: number, y: number, fontSize: number): TextPlacement {
  return {
    transform: `translate(${tidy(x)} ${tidy(y + BASELINE_DROP * fontSize)}) scale(${1 / LAYOUT_MAGNIFICATION})`,
    fontSize: tidy(fontSize * LAYOUT_MAGNIFICATION),
  };
}

/** Text as the PDF sets it: no kerning, no optional ligatures, unhinted advances. */
export const PDF_TEXT_STYLE = {
  fontKerning: "none",
  fontVariantLigatures: "no-common-ligatures",
} as const;

/**
 * The characters a line is drawn with: composed (NFC), as the PDF writer's shaping composes a
 * letter and its marks into the one character a face has ("e" + U+0301 is drawn as the standard
 * face's "é"); left apart, the web view would draw the pair with a face that has the mark.
 */
export function shownText(text: string): string {
  return text.normalize("NFC");
}
