import { useCallback, useRef } from "react";
import { usePointerDrag } from "../util/usePointerDrag";
import { movedPosition } from "./geometry";

let gestures = 0;

/** A key shared by every change of one drag, so that the whole drag is one undo step. */
export function nextGesture(kind: string): string {
  gestures += 1;
  return `${kind}-${gestures}`;
}

/**
 * Moving a placed stamp: a press starts the drag, every window pointer move reports the new
 * position, a release anywhere ends it. Every move of one drag carries the same gesture key;
 * the frame keeps the stamp on the page.
 */
export function useMoveDrag(
  zoom: number,
  onStampMove: (id: string, x: number, y: number, gesture: string) => void,
) {
  const latest = useRef({ zoom, onStampMove });
  latest.current = { zoom, onStampMove };
  const drag = usePointerDrag();

  return useCallback(
    (stampId: string, clientX: number, clientY: number, x: number, y: number) => {
      const start = { startX: clientX, startY: clientY, origX: x, origY: y };
      const gesture = nextGesture("move");
      drag({
        onMove: (p) => {
          const to = movedPosition(start, p.x, p.y, latest.current.zoom);
          latest.current.onStampMove(stampId, to.x, to.y, gesture);
        },
      });
    },
    [drag],
  );
}
