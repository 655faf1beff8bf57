import { useEffect, useRef, useState } from "react";
import type { StampElement } from "./types";

/**
 * Decoded pictures of the image elements, by `src`. Returns a look-up that yields a picture only
 * once it has been decoded; each finished decoding draws the canvas again.
 */
export function useImageCache(elements: readonly StampElement[]) {
  const cache = useRef(new Map<string, HTMLImageElement>());
  const [version, setVersion] = useState(0);

  useEffect(() => {
    for (const el of elements) {
      if (el.type !== "image" || !el.src || cache.current.has(el.src)) continue;
      const img = new window.Image();
      cache.current.set(el.src, img);
      img.onload = () => setVersion((v) => v + 1);
      img.src = el.src;
    }
  }, [elements]);

  const lookup = (src: string): HTMLImageElement | undefined => {
    const img = cache.current.get(src);
    return img && img.complete && img.naturalWidth > 0 ? img : undefined;
  };
  return { lookup, version };
}
