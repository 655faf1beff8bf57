import { useCallback, useEffect, useRef, type Dispatch, type RefObject } from "react";
import type { StampTemplate } from "../ipc/records";
import { insideRect } from "../viewer/geometry";
import { newStampId } from "./placedStamps";
import type { FrameAction } from "./state";

/**
 * A drag from the palette, handed over by `onDragStart`(template, x, y): follows the pointer
 * over the window, tells whether it is over the page container, and drops on release.
 */
export function usePaletteDrag(
  dispatch: Dispatch<FrameAction>,
  pageContainer: RefObject<HTMLElement>,
) {
  const detach = useRef<(() => void) | null>(null);

  useEffect(() => () => detach.current?.(), []);

  return useCallback(
    (template: StampTemplate, x: number, y: number) => {
      detach.current?.();
      dispatch({ type: "paletteDragStart", template, x, y });
      const body = document.body;
      const previousSelect = body.style.userSelect;
      body.style.userSelect = "none";

      const onMove = (e: MouseEvent) => {
        const rect = pageContainer.current?.getBoundingClientRect();
        dispatch({
          type: "paletteDragMove",
          x: e.clientX,
          y: e.clientY,
          overPage: insideRect(e.clientX, e.clientY, rect),
        });
      };
      const onUp = (e: MouseEvent) => {
        detach.current?.();
        const rect = pageContainer.current?.getBoundingClientRect();
        const drop = rect ? { px: e.clientX - rect.left, py: e.clientY - rect.top } : null;
        dispatch({ type: "paletteDragEnd", drop, id: newStampId() });
      };
      window.addEventListener("mousemove", onMove);
      window.addEventListener("mouseup", onUp);
      detach.current = () => {
        window.removeEventListener("mousemove", onMove);
        window.removeEventListener("mouseup", onUp);
        body.style.userSelect = previousSelect;
        detach.current = null;
      };
    },
    [dispatch, pageContainer],
  );
}
