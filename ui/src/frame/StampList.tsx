import { useEffect, useRef } from "react";
import type { StampTemplate } from "../ipc/records";
import { stampCardTestId } from "./testIds";

export const DRAG_THRESHOLD = 5;

export interface StampListProps {
  stamps: StampTemplate[];
  armedStamp: StampTemplate | null;
  onSelectStamp: (template: StampTemplate | null) => void;
  onDragStart: (template: StampTemplate, x: number, y: number) => void;
}

/**
 * A plain list of templates in the right-hand panel: a click arms or disarms one, a press
 * that moves more than 5 pixels hands a drag to the frame.
 */
export function StampList({ stamps, armedStamp, onSelectStamp, onDragStart }: StampListProps) {
  const detach = useRef<(() => void) | null>(null);
  useEffect(() => () => detach.current?.(), []);

  const press = (template: StampTemplate, e: React.MouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    detach.current?.();
    const startX = e.clientX;
    const startY = e.clientY;
    const onMove = (m: MouseEvent) => {
      if (Math.abs(m.clientX - startX) > DRAG_THRESHOLD || Math.abs(m.clientY - startY) > DRAG_THRESHOLD) {
        detach.current?.();
        onDragStart(template, startX, startY);
      }
    };
    const onUp = () => detach.current?.();
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    detach.current = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      detach.current = null;
    };
  };

  return (
    <div className="stamp-list">
      <div className="stamp-list-title">Stamps</div>
      {stamps.map((t) => {
        const armed = armedStamp?.id === t.id;
        return (
          <button
            type="button"
            key={t.id}
            className={armed ? "stamp-list-item armed" : "stamp-list-item"}
            data-testid={stampCardTestId(t.name)}
            style={{ color: t.color || undefined }}
            onMouseDown={(e) => press(t, e)}
            onClick={() => onSelectStamp(armed ? null : t)}
          >
            {t.name}
          </button>
        );
      })}
    </div>
  );
}
