import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { anchorAt, pageForKey, scrollToKeep, stepZoom, wheelZoom, type ZoomAnchor } from "./zoom";

interface Controls {
  canvasRef: RefObject<HTMLDivElement>;
  pageRef: RefObject<HTMLDivElement>;
  zoom: number;
  currentPage: number;
  pageCount: number;
  onZoomChange: (zoom: number) => void;
  onPageChange: (pageIndex: number) => void;
}

/** After a wheel turn moved on to another page, further turns wait this long (ms). */
const PAGE_TURN_PAUSE = 350;

/** True when the key press belongs to a text field or a dialog rather than the viewer. */
function typingElsewhere(e: KeyboardEvent): boolean {
  const t = e.target as HTMLElement | null;
  if (!t || !t.closest) return false;
  return t.closest("input, textarea, select, [contenteditable=true], [role=dialog], .dialog-backdrop") !== null;
}

/**
 * The viewer's keyboard and wheel: Home/End/PageUp/PageDown change page; Ctrl+plus, Ctrl+minus
 * and Ctrl+0 zoom about the canvas's centre; Ctrl+wheel zooms about the pointer; the plain
 * wheel moves on to the next (previous) page past the bottom (top) of one. A zoom keeps the
 * anchored page point under its screen point once the page is laid out at the new size.
 */
export function useViewerControls(c: Controls) {
  const latest = useRef(c);
  latest.current = c;
  const anchor = useRef<ZoomAnchor | null>(null);
  const lastTurn = useRef(0);

  const zoomAt = useCallback((zoom: number, clientX: number, clientY: number) => {
    const { pageRef, zoom: old, onZoomChange } = latest.current;
    const page = pageRef.current;
    if (page && zoom !== old) anchor.current = anchorAt(clientX, clientY, page.getBoundingClientRect(), old);
    onZoomChange(zoom);
  }, []);

  const zoomAroundCentre = useCallback(
    (zoom: number) => {
      const canvas = latest.current.canvasRef.current;
      if (!canvas) {
        latest.current.onZoomChange(zoom);
        return;
      }
      const r = canvas.getBoundingClientRect();
      zoomAt(zoom, r.left + r.width / 2, r.top + r.height / 2);
    },
    [zoomAt],
  );

  useLayoutEffect(() => {
    const a = anchor.current;
    anchor.current = null;
    const page = c.pageRef.current;
    const canvas = c.canvasRef.current;
    if (!a || !page || !canvas) return;
    const { dx, dy } = scrollToKeep(a, page.getBoundingClientRect(), c.zoom);
    canvas.scrollLeft += dx;
    canvas.scrollTop += dy;
  }, [c.zoom, c.pageRef, c.canvasRef]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { currentPage, pageCount, onPageChange, zoom } = latest.current;
      if (e.ctrlKey || e.metaKey) {
        if (e.altKey) return;
        if (e.key === "+" || e.key === "=") zoomAroundCentre(stepZoom(zoom, 1));
        else if (e.key === "-" || e.key === "_") zoomAroundCentre(stepZoom(zoom, -1));
        else if (e.key === "0") zoomAroundCentre(1);
        else return;
        e.preventDefault();
        return;
      }
      if (e.altKey || e.shiftKey || typingElsewhere(e) || pageCount <= 0) return;
      const next = pageForKey(e.key, currentPage, pageCount);
      if (next === null) return;
      e.preventDefault();
      if (next !== currentPage) onPageChange(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [zoomAroundCentre]);

  useEffect(() => {
    const canvas = c.canvasRef.current;
    if (!canvas) return;
    const onWheel = (e: WheelEvent) => {
      const { zoom, currentPage, pageCount, onPageChange } = latest.current;
      if (e.ctrlKey) {
        e.preventDefault();
        zoomAt(wheelZoom(zoom, e.deltaY), e.clientX, e.clientY);
        return;
      }
      if (e.deltaY === 0 || pageCount <= 0) return;
      const now = Date.now();
      if (now - lastTurn.current < PAGE_TURN_PAUSE) return;
      const atBottom = canvas.scrollTop + canvas.clientHeight >= canvas.scrollHeight - 1;
      const atTop = canvas.scrollTop <= 0;
      if (e.deltaY > 0 && atBottom && currentPage < pageCount - 1) {
        e.preventDefault();
        lastTurn.current = now;
        onPageChange(currentPage + 1);
        canvas.scrollTop = 0;
      } else if (e.deltaY < 0 && atTop && currentPage > 0) {
        e.preventDefault();
        lastTurn.current = now;
        onPageChange(currentPage - 1);
        requestAnimationFrame(() => {
          canvas.scrollTop = canvas.scrollHeight;
        });
      }
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  });

  return { zoomAt, zoomAroundCentre };
}
