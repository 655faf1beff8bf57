/**
 * Text drawn before a web font has arrived is drawn with a fallback face; text measured then
 * (canvas measureText, the editor's Konva shapes) keeps the fallback's widths. Whoever draws
 * text listens here and draws again once faces have loaded.
 */

/** The part of the page's FontFaceSet (document.fonts) this needs. */
export interface FontLoadSource {
  readonly ready: Promise<unknown>;
  addEventListener(type: "loadingdone", listener: () => void): void;
  removeEventListener(type: "loadingdone", listener: () => void): void;
}

/**
 * Calls `onLoaded` when the faces asked for so far are ready and whenever a later load
 * finishes ("loadingdone"), never after the returned function has been called.
 */
export function watchFontLoads(source: FontLoadSource | null | undefined, onLoaded: () => void): () => void {
  if (!source) return () => {};
  let live = true;
  const listener = () => {
    if (live) onLoaded();
  };
  source.addEventListener("loadingdone", listener);
  source.ready.then(listener, () => {});
  return () => {
    live = false;
    source.removeEventListener("loadingdone", listener);
  };
}

/** The page's font set, where the page has one (not in every test environment). */
export function pageFonts(): FontLoadSource | null {
  if (typeof document === "undefined") return null;
  return (document as Document & { fonts?: FontLoadSource }).fonts ?? null;
}
