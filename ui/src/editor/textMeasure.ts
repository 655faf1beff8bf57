// How wide a line of text is drawn on the canvas, in template units, so that a centred or
// right-aligned text can be held by its middle or its end without a box that would cut it off.

import { setPdfTextSettings } from "../preview/canvasText";
import { pageFonts, requestFaces } from "../preview/fontLoads";
import { shownText } from "../preview/textLayout";

/** The width of `text` in the given font at `fontSize` units. */
export type TextMeasure = (text: string, fontSize: number, family: string, style: string) => number;

/** A rough width for where no canvas can measure (0.55 em per character). */
export const estimateTextWidth: TextMeasure = (text, fontSize) => text.length * fontSize * 0.55;

let context: CanvasRenderingContext2D | null | undefined;

/** The page's own canvas measurement, as the scene library draws the text; the estimate without a canvas. */
export const measureOnCanvas: TextMeasure = (text, fontSize, family, style) => {
  if (context === undefined) {
    try {
      context = document.createElement("canvas").getContext("2d");
    } catch {
      context = null;
    }
  }
  if (!context) return estimateTextWidth(text, fontSize, family, style);
  // The scene library sets the font as "style variant size family"; measured at 1000 units for
  // precision (the canvas rounds each glyph's advance to a whole unit of the size it measures at).
  const sizeAndStyle = `${style === "normal" ? "" : style + " "}normal 1000px`;
  const shown = shownText(text);
  requestFaces(pageFonts(), sizeAndStyle, family, shown);
  context.font = `${sizeAndStyle} ${family}`;
  // Unkerned, as the text is drawn (drawTextAsPdf) and as the PDF sets it.
  setPdfTextSettings(context);
  const w = context.measureText(shown).width;
  return Number.isFinite(w) ? (w * fontSize) / 1000 : estimateTextWidth(text, fontSize, family, style);
};
