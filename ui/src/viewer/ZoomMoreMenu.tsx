import { Ellipsis } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useEscape } from "../dialogs/useEscape";

export interface ZoomMoreMenuProps {
  onFitWidth: () => void;
  onFitPage: () => void;
  onActualSize: () => void;
}

/**
 * The page toolbar's "…" button and its menu: in a narrow window the toolbar's Fit width,
 * Fit page and 100% buttons make room (narrow.css) and are offered here instead. The button
 * shows only while they are hidden. A press outside, Escape or a choice closes the menu; the
 * up and down arrows move between its items.
 */
export function ZoomMoreMenu({ onFitWidth, onFitPage, onActualSize }: ZoomMoreMenuProps) {
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  useEscape(() => setOpen(false), open);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (wrapper.current && !wrapper.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open]);

  const moveFocus = (e: React.KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    e.preventDefault();
    const items = [...e.currentTarget.querySelectorAll<HTMLButtonElement>("[role=menuitem]")];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const step = e.key === "ArrowDown" ? 1 : -1;
    items[(at + step + items.length) % items.length]?.focus();
  };

  const item = (testId: string, label: string, run: () => void) => (
    <button
      type="button"
      role="menuitem"
      className="zoom-more-item"
      data-testid={testId}
      onClick={() => {
        setOpen(false);
        run();
      }}
    >
      {label}
    </button>
  );

  return (
    <div className="zoom-more" ref={wrapper}>
      <button
        type="button"
        className="btn zoom-btn zoom-more-btn"
        data-testid="zoom-more"
        data-tip="More zoom choices"
        aria-label="More zoom choices"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <Ellipsis size={14} aria-hidden />
      </button>
      {open && (
        <div className="zoom-more-menu" role="menu" data-testid="zoom-more-menu" onKeyDown={moveFocus}>
          {item("zoom-more-fit-width", "Fit width", onFitWidth)}
          {item("zoom-more-fit-page", "Fit page", onFitPage)}
          {item("zoom-more-actual", "Actual size (100%)", onActualSize)}
        </div>
      )}
    </div>
  );
}
