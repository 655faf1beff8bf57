// What a key pressed on a selected placed stamp does.

export type StampKeyAction =
  | { kind: "nudge"; dx: number; dy: number }
  | { kind: "delete" }
  | { kind: "refill" }
  | { kind: "deselect" };

/** Arrows move by one point (ten with Shift), page y upwards; Delete or Backspace removes. */
export function stampKeyAction(key: string, shift: boolean): StampKeyAction | null {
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
