import { useEffect, useState } from "react";
import { pageFonts, watchFontLoads, type FontLoadSource } from "./fontLoads";

/**
 * A number that grows each time web fonts finish loading: used as a React key (or an effect
 * dependency) it makes text drawn with a fallback face be drawn and measured again.
 */
export function useFontGeneration(source: FontLoadSource | null = pageFonts()): number {
  const [generation, setGeneration] = useState(0);
  useEffect(() => watchFontLoads(source, () => setGeneration((g) => g + 1)), [source]);
  return generation;
}
