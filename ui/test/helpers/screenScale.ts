import { vi } from "vitest";

// Stubs the device pixel ratio at `ratio` and a resolution media query whose listeners are
// told of a change; the returned function moves the window to a screen of another scale.
export function stubScreenScale(ratio: number): (next: number) => void {
  vi.stubGlobal("devicePixelRatio", ratio);
  const listeners = new Set<() => void>();
  vi.stubGlobal("matchMedia", (media: string) => ({
    media,
    matches: true,
    addEventListener: (_: string, f: () => void) => listeners.add(f),
    removeEventListener: (_: string, f: () => void) => listeners.delete(f),
  }));
  return (next) => {
    vi.stubGlobal("devicePixelRatio", next);
    [...listeners].forEach((f) => f());
  };
}
