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

export type Typeface = "Helvetica" | "Times" | "Courier" | "Poppins";

export interface FontChoice {
  typeface: Typeface;
  bold: boolean;
  italic: boolean;
}

/**
 * How a fontFamily name is read, as the PDF writer reads it (tests/shared_cases/font_mapping.json
 * holds both to it). Absent or empty: Helvetica. Otherwise, without regard to case, a name
 * starting "poppins" is Poppins, "courier" Courier, "times" Times, anything else Helvetica; bold
 * when it contains "bold", italic when it contains "italic" or "oblique". Poppins has no italic
 * face: always upright.
 */
export function fontChoice(fontFamily?: string | null): FontChoice {
  const name = (fontFamily ?? "").toLowerCase();
  const typeface: Typeface = name.startsWith("poppins")
    ? "Poppins"
    : name.startsWith("courier")
      ? "Courier"
      : name.startsWith("times")
        ? "Times"
        : "Helvetica";
  return {
    typeface,
    bold: name.includes("bold"),
    italic: typeface !== "Poppins" && (name.includes("italic") || name.includes("oblique")),
  };
}

/**
 * The CSS family stack of a font name: the face the PDF carries for it (the standard names'
 * twins served by the app, or Poppins), then the fallbacks the PDF writer uses for characters
 * that face lacks.
 */
export function fontStack(fontFamily?: string | null): string {
  switch (fontChoice(fontFamily).typeface) {
    case "Poppins": return ["'Poppins'", ...SANS_FALLBACKS, "sans-serif"].join(", ");
    case "Courier": return ["'Vellumark Courier'", "'Noto Sans Mono'", ...SANS_FALLBACKS, "monospace"].join(", ");
    case "Times": return ["'Vellumark Times'", ...SERIF_FALLBACKS, "serif"].join(", ");
    case "Helvetica": return ["'Vellumark Helvetica'", ...SANS_FALLBACKS, "sans-serif"].join(", ");
  }
}

export function screenFont(fontFamily?: string | null): ScreenFont {
  const choice = fontChoice(fontFamily);
  return {
    family: fontStack(fontFamily),
    weight: choice.bold ? "bold" : "normal",
    style: choice.italic ? "italic" : "normal",
  };
}

/** SVG text anchor of an `align` value. */
export function textAnchor(align?: string | null): "middle" | "end" | "start" {
  if (align === "center") return "middle";
  if (align === "right") return "end";
  return "start";
}
