import { useCallback, useEffect, useRef, type Dispatch, type RefObject } from "react";
import type { StampTemplate } from "../ipc/records";
import { insideRect } from "../viewer/geometry";
import type { DropTarget, PageSize } from "../viewer/placement";
import { newStampId } from "./placedStamps";
import type { FrameAction } from "./state";

/**
 * The page under the pointer, or null: the pointer must be over the page container and over
 * the part of it its scrolling area shows (a zoomed page running under the palette or the
 * header takes no drop there).
 */
export function dropTargetAt(
  x: number,
  y: number,
  container: HTMLElement | null | undefined,
  page: PageSize | null,
): DropTarget | null {
  if (!container || !page) return null;
  const rect = container.getBoundingClientRect();
  if (!insideRect(x, y, rect)) return null;
  const clip = container.parentElement?.getBoundingClientRect();
  if (clip && !insideRect(x, y, clip)) return null;
  return { left: rect.left, top: rect.top, page };
}

/**
 * A drag from the palette, handed over by `onDragStart`(template, x, y): follows the pointer
 * over the window, tells whether it is over the visible page, and drops on release.
 */
export function usePaletteDrag(
  dispatch: Dispatch<FrameAction>,
  pageContainer: RefObject<HTMLElement>,
  pageSize: () => PageSize | null,
) {
  const detach = useRef<(() => void) | null>(null);
  const latestPageSize = useRef(pageSize);
  latestPageSize.current = pageSize;

  useEffect(() => () => detach.current?.(), []);

  return useCallback(
    (template: StampTemplate, x: number, y: number) => {
      detach.current?.();
      dispatch({ type: "paletteDragStart", template, x, y });
      const body = document.body;
      const previousSelect = body.style.userSelect;
      body.style.userSelect = "none";

      const targetAt = (e: MouseEvent) =>
        dropTargetAt(e.clientX, e.clientY, pageContainer.current, latestPageSize.current());
      const onMove = (e: MouseEvent) => {
        const target = targetAt(e);
        dispatch({ type: "paletteDragMove", x: e.clientX, y: e.clientY, overPage: target !== null, target });
      };
      const onUp = (e: MouseEvent) => {
        detach.current?.();
        const target = targetAt(e);
        // The release point decides, as the ghost showed it there.
        dispatch({ type: "paletteDragMove", x: e.clientX, y: e.clientY, overPage: target !== null, target });
        const drop = target ? { px: e.clientX - target.left, py: e.clientY - target.top } : null;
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
