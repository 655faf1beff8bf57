// The fonts offered for text elements and how the canvas draws them.

import { fontStack } from "../preview/fonts";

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
  const name = fontFamily || "Helvetica";
  // The same faces as the preview and the PDF.
  const family = fontStack(name);
  const words: string[] = [];
  if (name.includes("Bold")) words.push("bold");
  if (name.includes("Oblique") || name.includes("Italic")) words.push("italic");
  return { family, style: words.length ? words.join(" ") : "normal" };
}
