import { useEffect, useRef } from "react";
import type { PlacedStamp } from "../frame/placedStamps";
import { templateOfStamp } from "../frame/placedStamps";
import { defaultElements } from "../preview/defaults";
import { StampPreview } from "../preview/StampPreview";
import { overlayBox } from "./geometry";
import { CORNERS } from "./reshape";
import { RESIZE_KEYS, stampKeyAction, TURN_KEYS, type StampKeyAction } from "./stampKeys";
import type { StampHandle } from "./useReshapeDrag";

export interface StampOverlayProps {
  stamp: PlacedStamp;
  pageHeight: number;
  zoom: number;
  selected?: boolean;
  onPress: (stamp: PlacedStamp, clientX: number, clientY: number) => void;
  onDelete: (id: string) => void;
  /** A key meant for this stamp (it has the focus). */
  onKey?: (stamp: PlacedStamp, action: StampKeyAction) => void;
  onRefill?: (id: string) => void;
  /** A press on a resize or turn handle; without it a selected stamp shows no handles. */
  onHandlePress?: (stamp: PlacedStamp, handle: StampHandle) => void;
  /** A press of another button than the primary one: selects without moving. */
  onSelect?: (id: string) => void;
  /** The stamp's own menu (right-click). */
  onContextMenu?: (stamp: PlacedStamp, clientX: number, clientY: number) => void;
}

/**
 * A placed stamp over the page image: drawn, selected and moved by a press, removable by "×"
 * or the Delete key, refilled by a double-click or Enter, nudged by the arrows, resized and
 * turned by its handles or Alt and the arrows. Presses are not stopped here, so a
 * press on a stamp closes open menus as any other press outside them does.
 */
export function StampOverlay(props: StampOverlayProps) {
  const { stamp, pageHeight, zoom, selected, onPress, onDelete, onKey, onRefill, onHandlePress, onSelect } = props;
  const box = overlayBox(stamp, pageHeight, zoom);
  const own = useRef<HTMLDivElement>(null);
  // A stamp selected while nothing else has the focus (just placed by a click, say) takes it,
  // so its keys work at once; a control or input that has the focus keeps it.
  useEffect(() => {
    const active = document.activeElement;
    if (selected && (active === null || active === document.body)) own.current?.focus({ preventScroll: true });
  }, [selected]);
  const elements =
    stamp.elements && stamp.elements.length > 0 ? stamp.elements : defaultElements(templateOfStamp(stamp));
  return (
    <div
      ref={own}
      className={selected ? "stamp-overlay selected" : "stamp-overlay"}
      data-testid={`placed-stamp-${stamp.id}`}
      tabIndex={0}
      role="button"
      aria-label={`Stamp ${stamp.template_name}`}
      aria-pressed={selected ?? false}
      style={{
        left: box.left,
        top: box.top,
        width: box.width,
        height: box.height,
        transform: stamp.rotation ? `rotate(${stamp.rotation}deg)` : undefined,
      }}
      onMouseDown={(e) => {
        if ((e.target as Element).closest?.(".stamp-delete, .stamp-handle")) return;
        e.preventDefault();
        e.currentTarget.focus({ preventScroll: true });
        // Only the primary button moves the stamp; the others select it (the right one then
        // opens its menu, and a move would follow the pointer to the menu).
        if (e.button === 0) onPress(stamp, e.clientX, e.clientY);
        else onSelect?.(stamp.id);
      }}
      onDoubleClick={() => onRefill?.(stamp.id)}
      onContextMenu={(e) => {
        if (!props.onContextMenu) return;
        e.preventDefault();
        e.stopPropagation();
        props.onContextMenu(stamp, e.clientX, e.clientY);
      }}
      onKeyDown={(e) => {
        const action = stampKeyAction(e.key, e.shiftKey, e.altKey);
        if (!action || e.ctrlKey || e.metaKey) return;
        e.preventDefault();
        e.stopPropagation();
        onKey?.(stamp, action);
      }}
    >
      <StampPreview
        elements={elements}
        width={stamp.width}
        height={stamp.height}
        fields={stamp.fields}
        templateName={stamp.template_name}
        scale={zoom}
      />
      <button
        type="button"
        className="stamp-delete"
        data-tip="Remove stamp"
        aria-label="Remove stamp"
        tabIndex={-1}
        onClick={(e) => {
          e.stopPropagation();
          onDelete(stamp.id);
        }}
      >
        ×
      </button>
      {selected && onHandlePress && (
        <>
          {CORNERS.map((corner) => (
            <span
              key={corner}
              className={`stamp-handle stamp-resize stamp-resize-${corner}`}
              data-testid={`stamp-resize-${corner}`}
              data-tip={`Resize (Shift: free aspect ratio). Keyboard: ${RESIZE_KEYS}`}
              onMouseDown={(e) => {
                if (e.button !== 0) return;
                e.preventDefault();
                onHandlePress(stamp, { kind: "resize", corner });
              }}
            />
          ))}
          <span className="stamp-rotate-stem" aria-hidden />
          <span
            className="stamp-handle stamp-rotate"
            data-testid="stamp-rotate"
            data-tip={`Rotate (Shift: steps of 15°). Keyboard: ${TURN_KEYS}`}
            onMouseDown={(e) => {
              if (e.button !== 0) return;
              e.preventDefault();
              onHandlePress(stamp, { kind: "rotate" });
            }}
          />
        </>
      )}
    </div>
  );
}
