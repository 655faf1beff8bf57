// An undo history of immutable values: the present, what came before and what was undone.
// A "gesture" key lets a run of changes (a drag's many moves) count as one step.

export const HISTORY_LIMIT = 200;

export interface History<T> {
  past: T[];
  present: T;
  future: T[];
  /** The gesture the present belongs to; a change of the same gesture replaces it. */
  gesture: string | null;
}

export function startHistory<T>(present: T): History<T> {
  return { past: [], present, future: [], gesture: null };
}

/**
 * Makes `next` the present. A change carrying the gesture of the present replaces it (no new
 * step); any other change pushes the present on the past and drops what was undone.
 * Setting the same value again changes nothing.
 */
export function record<T>(h: History<T>, next: T, gesture: string | null = null): History<T> {
  if (next === h.present) return h;
  if (gesture !== null && gesture === h.gesture) return { ...h, present: next };
  return {
    past: [...h.past, h.present].slice(-HISTORY_LIMIT),
    present: next,
    future: [],
    gesture,
  };
}

export function canUndo<T>(h: History<T>): boolean {
  return h.past.length > 0;
}

export function canRedo<T>(h: History<T>): boolean {
  return h.future.length > 0;
}

export function undo<T>(h: History<T>): History<T> {
  if (!canUndo(h)) return h;
  return {
    past: h.past.slice(0, -1),
    present: h.past[h.past.length - 1],
    future: [h.present, ...h.future],
    gesture: null,
  };
}

export function redo<T>(h: History<T>): History<T> {
  if (!canRedo(h)) return h;
  return {
    past: [...h.past, h.present],
    present: h.future[0],
    future: h.future.slice(1),
    gesture: null,
  };
}
