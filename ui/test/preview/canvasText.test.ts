import { describe, expect, it } from "vitest";
import { canvasFontOf, drawTextAsPdf, fillPdfLine, setPdfTextSettings } from "../../src/preview/canvasText";
import { BASELINE_DROP, LAYOUT_MAGNIFICATION } from "../../src/preview/textLayout";

/** A 2-D context that records what is set and called, in order. */
function recordingContext(options: { knowsSettings: boolean }) {
  const calls: string[] = [];
  const state: Record<string, unknown> = options.knowsSettings ? { fontKerning: "auto", textRendering: "auto" } : {};
  const ctx = new Proxy(state, {
    get: (target, key) => {
      if (typeof key !== "string") return undefined;
      if (key in target) return target[key];
      return (...args: unknown[]) => calls.push(`${key}(${args.join(", ")})`);
    },
    set: (target, key, value) => {
      target[key as string] = value;
      calls.push(`${String(key)} = ${value}`);
      return true;
    },
    has: (target, key) => key in target,
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls, state };
}

describe("fillPdfLine", () => {
  it("draws a letter and its marks composed, as the PDF's shaping does", () => {
    const { ctx, calls } = recordingContext({ knowsSettings: true });
    fillPdfLine(ctx, { text: "Cafe\u0301 Nguye\u0302\u0303n", fontSize: 10, family: "serif", style: "normal", fill: "#000" });
    expect(calls).toContain(`fillText(Café Nguyễn, 0, ${BASELINE_DROP * 10 * LAYOUT_MAGNIFICATION})`);
  });

  it("draws the line magnified, unkerned, its baseline 0.72 em below the top", () => {
    const { ctx, calls } = recordingContext({ knowsSettings: true });
    fillPdfLine(ctx, { text: "Final Łódź", fontSize: 14, family: "'Vellumark Helvetica', sans-serif", style: "bold", fill: "#aa3322" });
    expect(calls).toEqual([
      "save()",
      `scale(${1 / LAYOUT_MAGNIFICATION}, ${1 / LAYOUT_MAGNIFICATION})`,
      "font = bold 1400px 'Vellumark Helvetica', sans-serif",
      "fontKerning = none",
      "textRendering = optimizeSpeed",
      "textBaseline = alphabetic",
      "textAlign = left",
      "direction = ltr",
      "fillStyle = #aa3322",
      `fillText(Final Łódź, 0, ${BASELINE_DROP * 14 * LAYOUT_MAGNIFICATION})`,
      "restore()",
    ]);
  });

  it("leaves settings the canvas does not know alone, and draws nothing for no text", () => {
    const { ctx, state, calls } = recordingContext({ knowsSettings: false });
    setPdfTextSettings(ctx as never);
    expect(state).toEqual({});
    fillPdfLine(ctx, { text: "", fontSize: 12, family: "serif", style: "normal", fill: "#000" });
    expect(calls).toEqual([]);
  });
});

describe("canvasFontOf", () => {
  it.each([
    [{ fontSize: 12, family: "serif", style: "normal" }, "1200px serif"],
    [{ fontSize: 9.5, family: "'Poppins', sans-serif", style: "bold" }, "bold 950px 'Poppins', sans-serif"],
    [{ fontSize: 10, family: "mono", style: "bold italic" }, "bold italic 1000px mono"],
  ])("%o is %s", (line, font) => {
    expect(canvasFontOf(line)).toBe(font);
  });
});

describe("drawTextAsPdf", () => {
  it("draws the shape's text with its font and colour", () => {
    const { ctx, calls } = recordingContext({ knowsSettings: true });
    const attrs: Record<string, unknown> = { text: "Дмитрий", fontSize: 10, fontFamily: "serif", fontStyle: "italic", fill: "#123456" };
    drawTextAsPdf({ _context: ctx }, { getAttr: (name) => attrs[name] });
    expect(calls).toContain("font = italic 1000px serif");
    expect(calls).toContain("fillStyle = #123456");
    expect(calls).toContain(`fillText(Дмитрий, 0, ${BASELINE_DROP * 10 * LAYOUT_MAGNIFICATION})`);
  });
});
