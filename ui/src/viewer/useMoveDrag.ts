import { useCallback, useEffect, useRef } from "react";
import { movedPosition } from "./geometry";

interface MoveDrag {
  stampId: string;
  gesture: string;
  startX: number;
  startY: number;
  origX: number;
  origY: number;
}

let gestures = 0;

/**
 * Moving a placed stamp: a press starts the drag, every window mouse move reports the new
 * position, a release anywhere ends it. Every move of one drag carries the same gesture key,
 * so the whole drag is one undo step; the frame keeps the stamp on the page.
 */
export function useMoveDrag(
  zoom: number,
  onStampMove: (id: string, x: number, y: number, gesture: string) => void,
) {
  const drag = useRef<MoveDrag | null>(null);
  const latest = useRef({ zoom, onStampMove });
  latest.current = { zoom, onStampMove };
  const detach = useRef<(() => void) | null>(null);

  useEffect(() => () => detach.current?.(), []);

  return useCallback((stampId: string, clientX: number, clientY: number, x: number, y: number) => {
    detach.current?.();
    gestures += 1;
    drag.current = { stampId, gesture: `move-${gestures}`, startX: clientX, startY: clientY, origX: x, origY: y };
    const onMove = (e: MouseEvent) => {
      const d = drag.current;
      if (!d) return;
      const p = movedPosition(d, e.clientX, e.clientY, latest.current.zoom);
      latest.current.onStampMove(d.stampId, p.x, p.y, d.gesture);
    };
    const onUp = () => {
      drag.current = null;
      detach.current?.();
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    detach.current = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      detach.current = null;
    };
  }, []);
}
