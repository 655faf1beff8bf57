import { describe, expect, it } from "vitest";
import { openingZoom } from "../../src/editor/editorZoom";

describe("the zoom the editor opens at", () => {
  it.each([
    ["a large window keeps 300 %", 200, 80, { width: 706, height: 560 }, 3],
    ["a 900 × 600 window: 200 %", 200, 80, { width: 420, height: 330 }, 2],
    ["a tall canvas is held by the height", 100, 200, { width: 700, height: 450 }, 2],
    ["on the slider's half steps", 200, 80, { width: 500, height: 400 }, 2.5],
    ["never below 100 %", 1000, 400, { width: 420, height: 330 }, 1],
    ["nothing measured: 300 %", 200, 80, { width: 0, height: 0 }, 3],
  ])("%s", (_name, W, H, room, zoom) => {
    expect(openingZoom(W, H, room, 3)).toBe(zoom);
  });
});
