// What a key pressed on a selected placed stamp does.

export type StampKeyAction =
  | { kind: "nudge"; dx: number; dy: number }
  /** Larger (+1) or smaller (−1) by a small step, or a large one. */
  | { kind: "resize"; step: 1 | -1; large: boolean }
  /** Turned clockwise (+1) or counter-clockwise (−1) by a degree, or to the next 15°. */
  | { kind: "turn"; step: 1 | -1; large: boolean }
  | { kind: "delete" }
  | { kind: "refill" }
  | { kind: "deselect" };

/** The keys as shown to the user (handles' tooltips). */
export const RESIZE_KEYS = "Alt+↑ / Alt+↓";
export const TURN_KEYS = "Alt+← / Alt+→";

/**
 * Arrows move by one point (ten with Shift), page y upwards; with Alt, ↑/↓ make the stamp
 * larger/smaller and ←/→ turn it (Shift: larger steps). Delete or Backspace removes, Enter
 * refills, Escape deselects.
 */
export function stampKeyAction(key: string, shift: boolean, alt = false): StampKeyAction | null {
  if (alt) {
    switch (key) {
      case "ArrowUp":
        return { kind: "resize", step: 1, large: shift };
      case "ArrowDown":
        return { kind: "resize", step: -1, large: shift };
      case "ArrowRight":
        return { kind: "turn", step: 1, large: shift };
      case "ArrowLeft":
        return { kind: "turn", step: -1, large: shift };
      default:
        return null;
    }
  }
  const step = shift ? 10 : 1;
  switch (key) {
    case "ArrowLeft":
      return { kind: "nudge", dx: -step, dy: 0 };
    case "ArrowRight":
      return { kind: "nudge", dx: step, dy: 0 };
    case "ArrowUp":
      return { kind: "nudge", dx: 0, dy: step };
    case "ArrowDown":
      return { kind: "nudge", dx: 0, dy: -step };
    case "Delete":
    case "Backspace":
      return { kind: "delete" };
    case "Enter":
      return { kind: "refill" };
    case "Escape":
      return { kind: "deselect" };
    default:
      return null;
  }
}
