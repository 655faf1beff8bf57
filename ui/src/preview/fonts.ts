/** How a standard PDF font name is drawn on screen. */
export interface ScreenFont {
  family: string;
  weight: "bold" | "normal";
  style: "italic" | "normal";
}

// The fonts the PDF writer falls back on, per character, in the order it prefers them; the web
// view finds them installed, as the writer does.
const SANS_FALLBACKS = [
  "'Noto Sans'",
  "'Noto Sans Arabic'",
  "'Noto Sans Hebrew'",
  "'Noto Sans Devanagari'",
  "'Noto Sans Thai'",
  "'Noto Sans CJK JP'",
];
const SERIF_FALLBACKS = [
  "'Noto Serif'",
  "'Noto Sans Arabic'",
  "'Noto Serif Hebrew'",
  "'Noto Serif Devanagari'",
  "'Noto Serif Thai'",
  "'Noto Serif CJK JP'",
];

/**
 * The CSS family stack of a font name: the face the PDF carries for it (the standard names'
 * twins served by the app, or Poppins), then the fallbacks the PDF writer uses for characters
 * that face lacks.
 */
export function fontStack(fontFamily?: string | null): string {
  const name = fontFamily || "Helvetica";
  if (name.startsWith("Poppins")) return ["'Poppins'", ...SANS_FALLBACKS, "sans-serif"].join(", ");
  if (name.startsWith("Courier")) {
    return ["'Vellumark Courier'", "'Noto Sans Mono'", ...SANS_FALLBACKS, "monospace"].join(", ");
  }
  if (name.startsWith("Times")) return ["'Vellumark Times'", ...SERIF_FALLBACKS, "serif"].join(", ");
  return ["'Vellumark Helvetica'", ...SANS_FALLBACKS, "sans-serif"].join(", ");
}

export function screenFont(fontFamily?: string | null): ScreenFont {
  const name = fontFamily || "Helvetica";
  return {
    family: fontStack(name),
    weight: name.includes("Bold") ? "bold" : "normal",
    style: name.includes("Oblique") || name.includes("Italic") ? "italic" : "normal",
  };
}

/** SVG text anchor of an `align` value. */
export function textAnchor(align?: string | null): "middle" | "end" | "start" {
  if (align === "center") return "middle";
  if (align === "right") return "end";
  return "start";
}
