import { useEffect, useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useEscape } from "../dialogs/useEscape";
import { placeMenu } from "./menuPlacement";

export interface MenuItem {
  label: string;
  onClick: () => void;
  danger?: boolean;
  testId?: string;
}

export type MenuEntry = MenuItem | "separator";

export interface ContextMenuProps {
  x: number;
  y: number;
  items: MenuEntry[];
  onClose: () => void;
}

/**
 * A menu drawn over the whole document at the pointer, moved back inside the window once drawn;
 * a press outside closes it, and presses and clicks inside go no further.
 */
export function ContextMenu({ x, y, items, onClose }: ContextMenuProps): ReactNode {
  const ref = useRef<HTMLDivElement>(null);
  useEscape(onClose);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.style.left = `${x}px`;
    el.style.top = `${y}px`;
    const r = el.getBoundingClientRect();
    const p = placeMenu({ left: x, top: y, width: r.width, height: r.height }, window.innerWidth, window.innerHeight);
    el.style.left = `${p.left}px`;
    el.style.top = `${p.top}px`;
  });

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) onClose();
    };
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [onClose]);

  return createPortal(
    <div
      ref={ref}
      className="context-menu"
      data-testid="context-menu"
      style={{ left: x, top: y }}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    >
      {items.map((item, i) =>
        item === "separator" ? (
          <div key={i} className="context-menu-separator" />
        ) : (
          <button key={i} type="button" className={item.danger ? "danger" : undefined} data-testid={item.testId} onClick={item.onClick}>
            {item.label}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
