import { useCallback, useRef, type Dispatch, type RefObject } from "react";
import type { StampTemplate } from "../ipc/records";
import { usePointerDrag, type DragPoint } from "../util/usePointerDrag";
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
  const latestPageSize = useRef(pageSize);
  latestPageSize.current = pageSize;
  const drag = usePointerDrag();

  return useCallback(
    (template: StampTemplate, x: number, y: number) => {
      dispatch({ type: "paletteDragStart", template, x, y });
      const moved = (p: DragPoint) => {
        const target = dropTargetAt(p.x, p.y, pageContainer.current, latestPageSize.current());
        dispatch({ type: "paletteDragMove", x: p.x, y: p.y, overPage: target !== null, target });
        return target;
      };
      drag(
        {
          onMove: moved,
          onEnd: (p) => {
            // The release point decides, as the ghost showed it there.
            const target = p ? moved(p) : null;
            const drop = p && target ? { px: p.x - target.left, py: p.y - target.top } : null;
            dispatch({ type: "paletteDragEnd", drop, id: newStampId() });
          },
        },
        { noTextSelection: true },
      );
    },
    [dispatch, pageContainer, drag],
  );
}
