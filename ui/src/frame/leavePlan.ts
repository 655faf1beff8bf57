// What happens to a request that would close the open document (close the window, open
// another file): done at once when nothing is unsaved, else asked about first; and what each
// answer to "Save changes to NAME?" leads to.
import type { LeaveIntent } from "./state";

export type LeaveStep =
  | { kind: "proceed" }
  | { kind: "ask" };

export function planLeave(dirty: boolean): LeaveStep {
  return dirty ? { kind: "ask" } : { kind: "proceed" };
}

export type LeaveAnswer = "save" | "discard" | "cancel";

/**
 * After an answer: "save" saves first and goes on only when the save was made; "discard"
 * goes on; "cancel" stays. `saved` is the outcome of the save (ignored for other answers).
 */
export function afterAnswer(answer: LeaveAnswer, saved = false): "proceed" | "stay" {
  if (answer === "discard") return "proceed";
  if (answer === "save" && saved) return "proceed";
  return "stay";
}

/** Whether the window must be told that a close it asked about is held, or given up. */
export function isClose(intent: LeaveIntent | null): boolean {
  return intent?.kind === "close";
}
