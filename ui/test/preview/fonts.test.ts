import { describe, expect, it } from "vitest";
import { charactersBeyondPrimaries, fallbackFontFaces, fontStack, installFallbackFontFaces } from "../../src/preview/fonts";

describe("fallback faces", () => {
  it("serves every fallback family of a stack in four styles, set without kerning or ligatures", () => {
    const rules = fallbackFontFaces().split("\n");
    const faces = rules.map((r) => ({
      family: /font-family: "([^"]+)"/.exec(r)?.[1],
      weight: /font-weight: (\d+)/.exec(r)?.[1],
      style: /font-style: (\w+)/.exec(r)?.[1],
      url: /src: url\("([^"]+)"\)/.exec(r)?.[1],
      features: /font-feature-settings: ([^;]+);/.exec(r)?.[1],
    }));
    for (const name of ["Helvetica", "Times-Roman", "Courier"]) {
      for (const family of fontStack(name).split(", ").slice(1, -1)) {
        const own = faces.filter((f) => `'${f.family}'` === family);
        expect(own.map((f) => `${f.weight} ${f.style}`).sort(), family).toEqual(["400 italic", "400 normal", "700 italic", "700 normal"]);
      }
    }
    // The face the PDF writer falls back on for the script's character, in the rule's style.
    expect(faces).toContainEqual({
      family: "Vellumark Serif Hebrew", weight: "700", style: "italic",
      url: "./fonts/fallback/Times-BoldItalic/5e9", features: '"kern" 0, "liga" 0, "clig" 0',
    });
    expect(faces).toContainEqual(expect.objectContaining({
      family: "Vellumark Mono CJK", weight: "400", style: "italic", url: "./fonts/fallback/Courier-Oblique/6771",
    }));
    expect(faces).toContainEqual(expect.objectContaining({
      family: "Vellumark Sans Arabic", weight: "700", style: "normal", url: "./fonts/fallback/Helvetica-Bold/645",
    }));
    expect(new Set(faces.map((f) => f.url)).size).toBe(faces.length);
  });

  it("adds the rules to the page once", () => {
    installFallbackFontFaces(document);
    installFallbackFontFaces(document);
    const styles = document.head.querySelectorAll("style[data-fallback-fonts]");
    expect(styles).toHaveLength(1);
    expect(styles[0].textContent).toBe(fallbackFontFaces());
  });
});

describe("charactersBeyondPrimaries", () => {
  it.each([
    ["Final · Łódź – “ok” …", ""],
    ["Zoë Дмитрий", "Дмитрий"],
    ["Cafe\u0301 ẫ", "\u0301ẫ"],
    ["東京 ★ 😀", "東京★😀"],
  ])("of %j is %j", (text, beyond) => {
    expect(charactersBeyondPrimaries(text)).toBe(beyond);
  });
});
