/** How a standard PDF font name is drawn on screen. */
export interface ScreenFont {
  family: string;
  weight: "bold" | "normal";
  style: "italic" | "normal";
}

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

type Design = "Sans" | "Serif" | "Mono";

const DESIGN: Record<Typeface, Design> = { Helvetica: "Sans", Poppins: "Sans", Times: "Serif", Courier: "Mono" };

/** The standard font name of a design, weight and slant (the PDF writer's style of a face). */
function standardName(design: Design, bold: boolean, italic: boolean): string {
  switch (design) {
    case "Serif":
      return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : italic ? "Times-Italic" : "Times-Roman";
    case "Mono":
      return `Courier${bold ? "-Bold" : ""}${italic ? (bold ? "Oblique" : "-Oblique") : ""}`;
    case "Sans":
      return `Helvetica${bold ? "-Bold" : ""}${italic ? (bold ? "Oblique" : "-Oblique") : ""}`;
  }
}

/**
 * The scripts the faces above lack, in the order the page tries their faces, each named by one
 * of its characters: the app serves under fonts/fallback/NAME/HEX the face the PDF writer falls
 * back on for that character in the design, weight and slant of the standard name NAME (a face
 * without an italic is served upright for it, so the page never slants it either). Each face
 * is consulted only for its script's characters (its unicode-range), so a character leads the
 * page straight to the one face it needs: a face the page has not fetched yet is not searched,
 * and trying several in turn would leave the text drawn by some other face meanwhile.
 */
const FALLBACK_SCRIPTS: readonly { script: string; sample: number; range: string }[] = [
  {
    // More Latin, Greek and Cyrillic ("ẫ"), phonetic letters, combining marks (a letter with a
    // mark the primary face lacks comes from this face, mark and letter), currency signs.
    script: "Latin",
    sample: 0x1ea5,
    range: "U+0000-052F, U+1C80-1C8F, U+1D00-1FFF, U+20A0-20CF, U+2C60-2C7F, U+2DE0-2DFF, U+A640-A69F, U+A720-A7FF, U+AB30-AB6F",
  },
  { script: "Arabic", sample: 0x0645, range: "U+0600-06FF, U+0750-077F, U+0870-08FF, U+FB50-FDFF, U+FE70-FEFF" },
  { script: "Hebrew", sample: 0x05e9, range: "U+0590-05FF, U+FB1D-FB4F" },
  { script: "Devanagari", sample: 0x0915, range: "U+0900-097F, U+1CD0-1CFF, U+A8E0-A8FF" },
  { script: "Thai", sample: 0x0e01, range: "U+0E00-0E7F" },
  { script: "Armenian", sample: 0x0531, range: "U+0530-058F, U+FB13-FB17" },
  { script: "Georgian", sample: 0x10d0, range: "U+10A0-10FF, U+1C90-1CBF, U+2D00-2D2F" },
  { script: "Bengali", sample: 0x0995, range: "U+0980-09FF" },
  { script: "Tamil", sample: 0x0b95, range: "U+0B80-0BFF, U+11FC0-11FFF" },
  { script: "Ethiopic", sample: 0x1200, range: "U+1200-139F, U+2D80-2DDF, U+AB00-AB2F" },
  {
    // Chinese, Japanese and Korean, and the enclosed numbers, shapes, symbols and dingbats the
    // writer takes from the same face ("①", "★", "✓"); not the arrows and mathematical signs,
    // which the primary faces mostly have (a CJK face is megabytes).
    script: "CJK",
    sample: 0x6771,
    range: "U+1100-11FF, U+2460-27BF, U+2E80-2FFF, U+3000-33FF, U+3400-4DBF, U+4E00-9FFF, U+A960-A97F, U+AC00-D7FF, U+F900-FAFF, U+FE30-FE4F, U+FF00-FFEF, U+20000-3134F",
  },
];

const fallbackFamily = (design: Design, script: string) => `Vellumark ${design} ${script}`;

/**
 * The characters of `text` a fallback face may have to draw: all but ASCII, Latin-1, Latin
 * Extended-A and the general punctuation, which every primary face has. Text of those alone
 * needs no fallback face fetched (for Courier the Latin one is the monospaced CJK face, megabytes).
 */
export function charactersBeyondPrimaries(text: string): string {
  let out = "";
  for (const ch of text) {
    const cp = ch.codePointAt(0) ?? 0;
    if (cp > 0x017f && (cp < 0x2000 || cp > 0x206f)) out += ch;
  }
  return out;
}

/**
 * The @font-face rules of the fallback faces: per design and script one family in four styles,
 * set as the PDF writer sets text (no kerning, no optional or contextual ligatures). The page
 * fetches a face only when it draws a character of its script.
 */
export function fallbackFontFaces(): string {
  const rules: string[] = [];
  for (const design of ["Sans", "Serif", "Mono"] as const) {
    for (const { script, sample, range } of FALLBACK_SCRIPTS) {
      for (const bold of [false, true]) {
        for (const italic of [false, true]) {
          const url = `./fonts/fallback/${standardName(design, bold, italic)}/${sample.toString(16)}`;
          rules.push(
            `@font-face { font-family: "${fallbackFamily(design, script)}"; font-weight: ${bold ? 700 : 400}; ` +
              `font-style: ${italic ? "italic" : "normal"}; src: url("${url}"); unicode-range: ${range}; ` +
              `font-feature-settings: "kern" 0, "liga" 0, "clig" 0; }`,
          );
        }
      }
    }
  }
  return rules.join("\n");
}

/** Adds the fallback faces' rules to the page (once). */
export function installFallbackFontFaces(doc: Document): void {
  if (doc.head.querySelector("style[data-fallback-fonts]")) return;
  const style = doc.createElement("style");
  style.setAttribute("data-fallback-fonts", "");
  style.textContent = fallbackFontFaces();
  doc.head.appendChild(style);
}

const PRIMARY: Record<Typeface, string> = {
  Helvetica: "'Vellumark Helvetica'",
  Times: "'Vellumark Times'",
  Courier: "'Vellumark Courier'",
  Poppins: "'Vellumark Poppins'",
};
const GENERIC: Record<Design, string> = { Sans: "sans-serif", Serif: "serif", Mono: "monospace" };

/**
 * The CSS family stack of a font name: the face the PDF carries for it (the standard names'
 * twins or Poppins, served by the app), then the faces the PDF writer falls back on for
 * characters that face lacks, served by the app as well.
 */
export function fontStack(fontFamily?: string | null): string {
  const { typeface } = fontChoice(fontFamily);
  const design = DESIGN[typeface];
  return [
    PRIMARY[typeface],
    ...FALLBACK_SCRIPTS.map(({ script }) => `'${fallbackFamily(design, script)}'`),
    GENERIC[design],
  ].join(", ");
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
