import { useCallback, useEffect, useRef } from "react";

/** The pointer during a drag, in window pixels, with the Shift key's state. */
export interface DragPoint {
  x: number;
  y: number;
  shift: boolean;
}

export interface DragHandlers {
  /** Every pointer move anywhere in the window while the drag lasts. */
  onMove: (p: DragPoint) => void;
  /** The release; null when the drag was cut short (another drag started, the view went away). */
  onEnd?: (p: DragPoint | null) => void;
}

export interface DragOptions {
  /** Switch text selection off on the page while the drag lasts. */
  noTextSelection?: boolean;
}

function pointOf(e: MouseEvent): DragPoint {
  return { x: e.clientX, y: e.clientY, shift: e.shiftKey };
}

/**
 * Follows one drag of the pointer through the whole window: from `start` until the button is
 * released anywhere. One drag at a time per hook: starting another ends the one running (with
 * null), and so does the component going away; the window listeners never outlive the drag.
 */
export function usePointerDrag() {
  const detach = useRef<((p: DragPoint | null) => void) | null>(null);
  useEffect(() => () => detach.current?.(null), []);

  return useCallback((handlers: DragHandlers, options: DragOptions = {}) => {
    detach.current?.(null);
    const body = document.body;
    const previousSelect = body.style.userSelect;
    if (options.noTextSelection) body.style.userSelect = "none";
    const onMove = (e: MouseEvent) => handlers.onMove(pointOf(e));
    const onUp = (e: MouseEvent) => finish(pointOf(e));
    function finish(p: DragPoint | null) {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      if (options.noTextSelection) body.style.userSelect = previousSelect;
      if (detach.current === finish) detach.current = null;
      handlers.onEnd?.(p);
    }
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    detach.current = finish;
  }, []);
}
