/**
 * A line of text drawn on a 2D canvas as the stamp preview and the PDF set it: the alphabetic
 * baseline BASELINE_DROP × the size below the line's top, the glyphs advancing by the font's
 * own widths (no kerning, no optional ligatures, laid out LAYOUT_MAGNIFICATION times larger so
 * that no advance is rounded to a whole pixel), starting at the origin.
 */
import { pageFonts, requestFaces } from "./fontLoads";
import { BASELINE_DROP, LAYOUT_MAGNIFICATION, shownText } from "./textLayout";

export interface CanvasLine {
  text: string;
  fontSize: number;
  /** CSS family stack */
  family: string;
  /** "normal", "bold", "italic" or "bold italic" */
  style: string;
  fill: string;
}

/** The canvas `font` of a line laid out `magnification` times larger. */
export function canvasFontOf(line: Pick<CanvasLine, "fontSize" | "family" | "style">, magnification = LAYOUT_MAGNIFICATION): string {
  const style = line.style && line.style !== "normal" ? `${line.style} ` : "";
  return `${style}${line.fontSize * magnification}px ${line.family}`;
}

/** The text settings the canvas knows of that turn kerning and optional ligatures off. */
type TextSettings = {
  fontKerning?: string;
  textRendering?: string;
};

/**
 * Kerning off, and optional ligatures off where the canvas can be told (its text rendering
 * "optimizeSpeed" is CSS text-rendering's, which sets neither kerning nor optional ligatures);
 * required forms (Arabic joining, Indic conjuncts) stay.
 */
export function setPdfTextSettings(ctx: TextSettings): void {
  if ("fontKerning" in ctx) ctx.fontKerning = "none";
  if ("textRendering" in ctx) ctx.textRendering = "optimizeSpeed";
}

/** Draws `line` with its top-left corner at the context's origin. */
export function fillPdfLine(ctx: CanvasRenderingContext2D, line: CanvasLine): void {
  if (!line.text) return;
  const text = shownText(line.text);
  ctx.save();
  ctx.scale(1 / LAYOUT_MAGNIFICATION, 1 / LAYOUT_MAGNIFICATION);
  const font = canvasFontOf(line);
  requestFaces(pageFonts(), font.slice(0, font.length - line.family.length - 1), line.family, text);
  ctx.font = font;
  setPdfTextSettings(ctx as unknown as TextSettings);
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";
  ctx.direction = "ltr";
  ctx.fillStyle = line.fill;
  ctx.fillText(text, 0, BASELINE_DROP * line.fontSize * LAYOUT_MAGNIFICATION);
  ctx.restore();
}

/** What the scene library hands a text shape's drawing function (its context and the shape). */
export interface SceneContext {
  _context: CanvasRenderingContext2D;
}
/** The shape: its attributes as the editor set them (text, fontSize, fontFamily, fontStyle, fill). */
export interface SceneShape {
  getAttr(name: string): unknown;
}

const str = (v: unknown, fallback: string) => (typeof v === "string" ? v : fallback);

/**
 * The editor canvas's text shapes draw with this instead of the scene library's own text
 * drawing (which puts the baseline by the font's ascent and kerns): the line stands where the
 * preview and the PDF put it, the shape's transform (offset, rotation) already applied.
 */
export function drawTextAsPdf(context: SceneContext, shape: SceneShape): void {
  const size = shape.getAttr("fontSize");
  fillPdfLine(context._context, {
    text: str(shape.getAttr("text"), ""),
    fontSize: typeof size === "number" && Number.isFinite(size) ? size : 12,
    family: str(shape.getAttr("fontFamily"), "sans-serif"),
    style: str(shape.getAttr("fontStyle"), "normal"),
    fill: str(shape.getAttr("fill"), "#000"),
  });
}
