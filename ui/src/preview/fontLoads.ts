/**
 * Text drawn before a web font has arrived is drawn with a fallback face; text measured then
 * (canvas measureText, the editor's Konva shapes) keeps the fallback's widths. Whoever draws
 * text listens here and draws again once faces have loaded.
 */

import { charactersBeyondPrimaries } from "./fonts";

/** The part of the page's FontFaceSet (document.fonts) this needs. */
export interface FontLoadSource {
  readonly ready: Promise<unknown>;
  addEventListener(type: "loadingdone", listener: () => void): void;
  removeEventListener(type: "loadingdone", listener: () => void): void;
}

// Who is told when faces fetched by requestFaces have arrived.
const arrivals = new Set<() => void>();

/**
 * Calls `onLoaded` when the faces asked for so far are ready, whenever a later load finishes
 * ("loadingdone") and whenever faces fetched by requestFaces arrive (the page does not always
 * announce those), never after the returned function has been called.
 */
export function watchFontLoads(source: FontLoadSource | null | undefined, onLoaded: () => void): () => void {
  if (!source) return () => {};
  let live = true;
  const listener = () => {
    if (live) onLoaded();
  };
  source.addEventListener("loadingdone", listener);
  arrivals.add(listener);
  source.ready.then(listener, () => {});
  return () => {
    live = false;
    source.removeEventListener("loadingdone", listener);
    arrivals.delete(listener);
  };
}

/** The part of the page's FontFaceSet that fetches faces. */
export interface FaceFetcher {
  check(font: string, text?: string): boolean;
  load(font: string, text?: string): Promise<unknown>;
}

/**
 * Starts fetching the faces of the CSS family `stack` that `text` needs, in the style and size
 * `sizeAndStyle` ("italic bold 12px"), where some are not loaded yet. Drawing does not reliably
 * fetch them itself (the web view's canvas, and text measured before it is painted, take
 * whatever face is at hand: another weight of the family, or an installed font), so whoever
 * draws asks here, and draws again when watchFontLoads tells it the faces have arrived. Each
 * family is asked on its own: asked for the whole stack, the font set gives every character to
 * the first family whose range holds it, and the first face, unranged, holds them all.
 */
export function requestFaces(
  source: Partial<FaceFetcher> | null | undefined,
  sizeAndStyle: string,
  stack: string,
  text: string,
): void {
  if (!text || typeof source?.check !== "function" || typeof source.load !== "function") return;
  const beyond = charactersBeyondPrimaries(text);
  for (const [i, family] of stack.split(",").entries()) {
    const font = `${sizeAndStyle} ${family.trim()}`;
    // The first face draws what it can; the others only what the first faces may lack.
    const needed = i === 0 ? text : beyond;
    if (!needed) continue;
    try {
      if (source.check(font, needed)) continue;
      source.load(font, needed).then(
        (faces) => {
          if (!Array.isArray(faces) || faces.length > 0) for (const tell of [...arrivals]) tell();
        },
        () => {},
      );
    } catch {
      // a font string the set cannot parse: nothing to fetch
    }
  }
}

/** The page's font set, where the page has one (not in every test environment). */
export function pageFonts(): (FontLoadSource & Partial<FaceFetcher>) | null {
  if (typeof document === "undefined") return null;
  return (document as Document & { fonts?: FontLoadSource & Partial<FaceFetcher> }).fonts ?? null;
}
