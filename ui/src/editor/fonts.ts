// The fonts offered for text elements and how the canvas draws them.

import { screenFont } from "../preview/fonts";

export const EDITOR_FONTS = [
  "Helvetica",
  "Helvetica-Bold",
  "Helvetica-Oblique",
  "Courier",
  "Courier-Bold",
  "Times-Roman",
  "Times-Bold",
] as const;

export interface CanvasFont {
  family: string;
  style: string;
}

/** The canvas font for a standard font name: family stack and style ("bold italic", "normal"...). */
export function canvasFont(fontFamily: string | null | undefined): CanvasFont {
  // The same faces as the preview and the PDF.
  const font = screenFont(fontFamily);
  const words: string[] = [];
  if (font.weight === "bold") words.push("bold");
  if (font.style === "italic") words.push("italic");
  return { family: font.family, style: words.length ? words.join(" ") : "normal" };
}
