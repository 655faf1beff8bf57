import { useEffect } from "react";
import { listenEvent } from "../ipc/invoke";

/** The event the window emits when a file is dropped onto it from a file manager. */
export const FILE_DROPPED_EVENT = "file-dropped";

/** The dropped file's path from the event's payload ({ path }), or null when there is none. */
export function droppedPath(payload: unknown): string | null {
  if (typeof payload !== "object" || payload === null) return null;
  const path = (payload as { path?: unknown }).path;
  return typeof path === "string" && path !== "" ? path : null;
}

/** Opens every file dropped onto the window with `open` (the same flow as "Open PDF"). */
export function useFileDrop(open: (path: string) => void) {
  useEffect(() => {
    let unlisten: (() => void) | undefined;
    try {
      unlisten = listenEvent(FILE_DROPPED_EVENT, (payload) => {
        const path = droppedPath(payload);
        if (path) open(path);
      });
    } catch (error) {
      console.warn(`${FILE_DROPPED_EVENT}:`, error);
    }
    return () => unlisten?.();
  }, [open]);
}
