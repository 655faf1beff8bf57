// Key presses that come one after another count as one change: a run of nudges (or of size or
// turn steps) on one stamp is one undo step, as a drag is.

/** A pause longer than this (ms) between two presses starts a new burst. */
export const BURST_PAUSE_MS = 1000;

export interface KeyBurst {
  /** What the presses do and to what: the same key for every press of one burst. */
  key: string;
  /** When the last press came (ms). */
  at: number;
  /** The undo gesture all changes of the burst share. */
  gesture: string;
}

/**
 * The burst a press belongs to: the last one while the press does the same thing and follows
 * within BURST_PAUSE_MS (a held key's repeats always do), else a new one with a new gesture.
 */
export function nextBurst(last: KeyBurst | null, key: string, at: number, newGesture: () => string): KeyBurst {
  if (last && last.key === key && at - last.at >= 0 && at - last.at <= BURST_PAUSE_MS) return { ...last, at };
  return { key, at, gesture: newGesture() };
}
