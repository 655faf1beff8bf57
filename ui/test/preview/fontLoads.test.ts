import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { requestFaces, watchFontLoads, type FontLoadSource } from "../../src/preview/fontLoads";
import { useFontGeneration } from "../../src/preview/useFontGeneration";

/** A stand-in for document.fonts: `ready` settles when told, loads are fired by hand. */
function fakeFonts() {
  const target = new EventTarget();
  let settle: () => void = () => {};
  const ready = new Promise<void>((resolve) => (settle = resolve));
  const source: FontLoadSource = {
    ready,
    addEventListener: (type, l) => target.addEventListener(type, l),
    removeEventListener: (type, l) => target.removeEventListener(type, l),
  };
  return {
    source,
    settle: async () => {
      settle();
      await ready;
    },
    load: () => target.dispatchEvent(new Event("loadingdone")),
  };
}

describe("watchFontLoads", () => {
  it("calls back when the fonts are ready and after every later load, until stopped", async () => {
    const fonts = fakeFonts();
    const onLoaded = vi.fn();
    const stop = watchFontLoads(fonts.source, onLoaded);
    expect(onLoaded).not.toHaveBeenCalled();
    await fonts.settle();
    expect(onLoaded).toHaveBeenCalledTimes(1);
    fonts.load();
    fonts.load();
    expect(onLoaded).toHaveBeenCalledTimes(3);
    stop();
    fonts.load();
    expect(onLoaded).toHaveBeenCalledTimes(3);
  });

  it("stays silent when stopped before the fonts were ready, and without a font set", async () => {
    const fonts = fakeFonts();
    const onLoaded = vi.fn();
    watchFontLoads(fonts.source, onLoaded)();
    await fonts.settle();
    expect(onLoaded).not.toHaveBeenCalled();
    expect(() => watchFontLoads(null, onLoaded)()).not.toThrow();
  });
});

describe("useFontGeneration", () => {
  it("grows once the fonts are ready and again with each finished load", async () => {
    const fonts = fakeFonts();
    const { result, unmount } = renderHook(() => useFontGeneration(fonts.source));
    expect(result.current).toBe(0);
    await act(fonts.settle);
    expect(result.current).toBe(1);
    act(() => fonts.load());
    expect(result.current).toBe(2);
    unmount();
    expect(() => fonts.load()).not.toThrow();
  });
});

describe("requestFaces", () => {
  const fetcher = (loaded: (font: string) => boolean) => ({
    check: vi.fn((font: string) => loaded(font)),
    load: vi.fn(() => Promise.resolve([])),
  });

  it("fetches each family's faces a text needs when they are not loaded, and only those", () => {
    const fonts = fetcher((font) => !font.includes("Hebrew"));
    requestFaces(fonts, "italic 1200px", "'Vellumark Helvetica', 'Vellumark Sans Hebrew', sans-serif", "Shalom · שלום");
    // The fallback families are asked only for what the primary faces may lack.
    expect(fonts.check.mock.calls).toEqual([
      ["italic 1200px 'Vellumark Helvetica'", "Shalom · שלום"],
      ["italic 1200px 'Vellumark Sans Hebrew'", "שלום"],
      ["italic 1200px sans-serif", "שלום"],
    ]);
    expect(fonts.load.mock.calls).toEqual([["italic 1200px 'Vellumark Sans Hebrew'", "שלום"]]);
  });

  it("fetches no fallback face for text every primary face draws", () => {
    const fonts = fetcher((font) => font.includes("Courier'"));
    requestFaces(fonts, "12px", "'Vellumark Courier', 'Vellumark Mono Latin', 'Vellumark Mono CJK', monospace", "Łódź – “Zoë”");
    expect(fonts.check.mock.calls).toEqual([["12px 'Vellumark Courier'", "Łódź – “Zoë”"]]);
    expect(fonts.load).not.toHaveBeenCalled();
  });

  it("tells the watchers when fetched faces arrive, not when none came or the fetch failed", async () => {
    const fonts = fakeFonts();
    const onLoaded = vi.fn();
    const stop = watchFontLoads(fonts.source, onLoaded);
    const arriving = { check: () => false, load: vi.fn(() => Promise.resolve([{ family: "Vellumark Serif CJK" }])) };
    requestFaces(arriving, "bold 1200px", "'Vellumark Serif CJK'", "東京");
    await vi.waitFor(() => expect(onLoaded).toHaveBeenCalledTimes(1));
    requestFaces({ check: () => false, load: () => Promise.resolve([]) }, "12px", "'Vellumark Sans Thai'", "a");
    requestFaces({ check: () => false, load: () => Promise.reject(new Error("404")) }, "12px", "'Vellumark Sans Thai'", "ก");
    await new Promise((r) => setTimeout(r, 0));
    expect(onLoaded).toHaveBeenCalledTimes(1);
    stop();
    requestFaces(arriving, "bold 1200px", "'Vellumark Serif CJK'", "東京");
    await new Promise((r) => setTimeout(r, 0));
    expect(onLoaded).toHaveBeenCalledTimes(1);
  });

  it("asks nothing for an empty text, without a font set, or when the font cannot be read", async () => {
    const fonts = fetcher(() => false);
    requestFaces(fonts, "12px", "'Vellumark Helvetica'", "");
    expect(fonts.check).not.toHaveBeenCalled();
    expect(() => requestFaces(null, "12px", "x", "a")).not.toThrow();
    const unreadable = { check: () => { throw new SyntaxError("font"); }, load: vi.fn() };
    expect(() => requestFaces(unreadable, "?", "x", "a")).not.toThrow();
    expect(unreadable.load).not.toHaveBeenCalled();
    const failing = { check: () => false, load: vi.fn(() => Promise.reject(new Error("network"))) };
    requestFaces(failing, "12px", "'Vellumark Sans CJK'", "東");
    await Promise.resolve();
    expect(failing.load).toHaveBeenCalled();
  });
});
