import { useCallback, useRef, type RefObject } from "react";
import type { PlacedStamp } from "../frame/placedStamps";
import { usePointerDrag } from "../util/usePointerDrag";
import { screenToPage } from "./geometry";
import type { PageSize } from "./placement";
import { reshaped, resizedBox, rotatedBox, type Corner } from "./reshape";
import { nextGesture } from "./useMoveDrag";

/** Which handle of a selected stamp was pressed. */
export type StampHandle = { kind: "resize"; corner: Corner } | { kind: "rotate" };

/**
 * Resizing and turning a selected stamp by its handles. Every move is worked out from the stamp
 * as it was when the handle was pressed (so nothing accumulates), in page space through the page
 * container's position at the time of the move; all moves of one drag are one undo step.
 * Shift frees the aspect ratio of a resize, and turns in steps of 15°.
 */
export function useReshapeDrag(
  zoom: number,
  page: PageSize | undefined,
  container: RefObject<HTMLElement>,
  onStampChange: ((stamp: PlacedStamp, gesture: string) => void) | undefined,
) {
  const latest = useRef({ zoom, page, onStampChange });
  latest.current = { zoom, page, onStampChange };
  const drag = usePointerDrag();

  return useCallback(
    (stamp: PlacedStamp, handle: StampHandle) => {
      const gesture = nextGesture(handle.kind);
      drag(
        {
          onMove: (p) => {
            const { zoom, page, onStampChange } = latest.current;
            const rect = container.current?.getBoundingClientRect();
            if (!page || !rect || !onStampChange) return;
            const pointer = screenToPage(p.x - rect.left, p.y - rect.top, page.height, zoom);
            const box =
              handle.kind === "resize"
                ? resizedBox(stamp, handle.corner, pointer, !p.shift, page)
                : rotatedBox(stamp, pointer, p.shift, page);
            onStampChange(reshaped(stamp, box), gesture);
          },
        },
        { noTextSelection: true },
      );
    },
    [drag, container],
  );
}
