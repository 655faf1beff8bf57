import { useCallback, useEffect, useRef } from "react";
import { movedPosition } from "./geometry";

interface MoveDrag {
  stampId: string;
  startX: number;
  startY: number;
  origX: number;
  origY: number;
}

/**
 * Moving a placed stamp: a press starts the drag, every window mouse move reports the new
 * position (no snapping, no bounds), a release anywhere ends it.
 */
export function useMoveDrag(zoom: number, onStampMove: (id: string, x: number, y: number) => void) {
  const drag = useRef<MoveDrag | null>(null);
  const latest = useRef({ zoom, onStampMove });
  latest.current = { zoom, onStampMove };
  const detach = useRef<(() => void) | null>(null);

  useEffect(() => () => detach.current?.(), []);

  return useCallback((stampId: string, clientX: number, clientY: number, x: number, y: number) => {
    detach.current?.();
    drag.current = { stampId, startX: clientX, startY: clientY, origX: x, origY: y };
    const onMove = (e: MouseEvent) => {
      const d = drag.current;
      if (!d) return;
      const p = movedPosition(d, e.clientX, e.clientY, latest.current.zoom);
      latest.current.onStampMove(d.stampId, p.x, p.y);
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
