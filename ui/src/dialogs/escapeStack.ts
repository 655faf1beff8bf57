// Escape closes the topmost open dialog or menu, and only that one. Each open one pushes its
// close action; the most recent still open gets the key.

export interface EscapeStack {
  /** Adds a close action on top; returns the function that removes it. */
  push: (close: () => void) => () => void;
  /** Runs the topmost close action; false when nothing is open. */
  escape: () => boolean;
  size: () => number;
}

export function createEscapeStack(): EscapeStack {
  const entries: { close: () => void }[] = [];
  return {
    push(close) {
      const entry = { close };
      entries.push(entry);
      return () => {
        const i = entries.lastIndexOf(entry);
        if (i >= 0) entries.splice(i, 1);
      };
    },
    escape() {
      const top = entries[entries.length - 1];
      if (!top) return false;
      top.close();
      return true;
    },
    size: () => entries.length,
  };
}

/** The page's one stack, fed by `useEscape`. */
export const pageEscapeStack = createEscapeStack();
