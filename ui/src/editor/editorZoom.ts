// The zoom the editor opens at: its usual 300 %, or less when the canvas would not fit the
// space the window leaves it (a small window), so that the whole stamp shows at first.

export const EDITOR_ZOOM_MIN = 1;
export const EDITOR_ZOOM_MAX = 6;
export const EDITOR_ZOOM_STEP = 0.5;

/**
 * The largest zoom on the slider's steps, at most `preferred`, at which a W × H canvas fits
 * `room` (the centre column's inner size in pixels); never below the slider's minimum. An
 * unknown room (0, nothing measured) keeps `preferred`.
 */
export function openingZoom(W: number, H: number, room: { width: number; height: number }, preferred: number): number {
  if (!(room.width > 0 && room.height > 0) || !(W > 0 && H > 0)) return preferred;
  const fits = Math.min(room.width / W, room.height / H, preferred);
  const stepped = Math.floor(fits / EDITOR_ZOOM_STEP + 1e-9) * EDITOR_ZOOM_STEP;
  return Math.max(EDITOR_ZOOM_MIN, stepped);
}
