// Press-and-drag on a palette card: a press becomes a drag once the pointer has moved more than
// DRAG_THRESHOLD pixels from where it went down, horizontally or vertically.

export const DRAG_THRESHOLD = 5;

export interface PressStart<T> {
  stamp: T;
  startX: number;
  startY: number;
}

export function exceedsThreshold(startX: number, startY: number, x: number, y: number): boolean {
  return Math.abs(x - startX) > DRAG_THRESHOLD || Math.abs(y - startY) > DRAG_THRESHOLD;
}

export type PressEvent<T> =
  | { type: "press"; stamp: T; x: number; y: number }
  | { type: "move"; x: number; y: number }
  | { type: "release" };

/** What a press event leads to: the next `pressStart` and, once the drag starts, the hand-over. */
export interface PressStep<T> {
  pressStart: PressStart<T> | null;
  dragStart: PressStart<T> | null;
}

export function pressStep<T>(pressStart: PressStart<T> | null, ev: PressEvent<T>): PressStep<T> {
  switch (ev.type) {
    case "press":
      return { pressStart: { stamp: ev.stamp, startX: ev.x, startY: ev.y }, dragStart: null };
    case "move":
      if (pressStart && exceedsThreshold(pressStart.startX, pressStart.startY, ev.x, ev.y)) {
        return { pressStart: null, dragStart: pressStart };
      }
      return { pressStart, dragStart: null };
    case "release":
      return { pressStart: null, dragStart: null };
  }
}
