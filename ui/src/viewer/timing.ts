/**
 * Marks on the page's performance timeline (performance.mark, names prefixed "vm:") at the
 * steps a page image goes through: asked for, answered, decoded, shown. They cost next to
 * nothing and let a test or a developer's console see where the time between an open and the
 * first page goes. The timeline is cleared of our marks when it holds many, so a long session
 * keeps no more than a few thousand.
 */

const PREFIX = "vm:";
const KEEP_AT_MOST = 4000;
let count = 0;

function timeline(): Performance | null {
  return typeof performance !== "undefined" && typeof performance.mark === "function" ? performance : null;
}

/** Records `vm:<name>` at the current time. */
export function markTiming(name: string): void {
  const p = timeline();
  if (!p) return;
  try {
    if (++count > KEEP_AT_MOST) {
      for (const entry of p.getEntriesByType("mark")) {
        if (entry.name.startsWith(PREFIX)) p.clearMarks(entry.name);
      }
      count = 1;
    }
    p.mark(PREFIX + name);
  } catch {
    // a timeline that refuses marks only loses the figure
  }
}
