import { FileInput, Plus } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import type { StampTemplate } from "../editor/types";
import { ContextMenu, type MenuEntry } from "./ContextMenu";
import {
  closeMenu,
  deleteClicked,
  deleteLabel,
  initialMenuState,
  openMenu,
  resetClicked,
  resetLabel,
  type MenuState,
} from "./menuState";
import { pressStep, type PressEvent, type PressStart } from "./pressDrag";
import type { MoveDirection } from "./reorder";
import { StampCard } from "./StampCard";
import { usePointerDrag } from "../util/usePointerDrag";
import "./palette.css";

export interface StampPaletteProps {
  stamps: StampTemplate[];
  armedStamp: StampTemplate | null;
  onSelectStamp: (template: StampTemplate | null) => void;
  onEditStamp: (template: StampTemplate) => void;
  onDeleteStamp: (id: string) => void;
  onExportStamp: (id: string) => void;
  onDuplicateStamp: (template: StampTemplate) => void;
  onImportStamp: () => void;
  onCreateStamp: () => void;
  onDragStart: (template: StampTemplate, x: number, y: number) => void;
  onMoveStamp: (id: string, direction: MoveDirection) => void;
  onResetStamps: () => void;
  /** a template just added to the library from a file: announced and scrolled into view */
  notice?: PaletteNotice | null;
  /** Enter on a focused card: place the template on the page shown */
  onPlaceStamp?: (template: StampTemplate) => void;
}

export interface PaletteNotice {
  id: string;
  text: string;
  /** tells two notices with the same text apart */
  seq: number;
}

/** How long the announcement and the card's highlight stay, in milliseconds. */
export const NOTICE_MS = 4000;

/** Shows a notice for a while and brings its card into view. */
function useNotice(notice: PaletteNotice | null | undefined, panel: React.RefObject<HTMLElement>) {
  const [shown, setShown] = useState<PaletteNotice | null>(null);
  useEffect(() => {
    if (!notice) return;
    setShown(notice);
    const timer = window.setTimeout(() => setShown((s) => (s === notice ? null : s)), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [notice]);
  useEffect(() => {
    if (!shown) return;
    const cards = Array.from(panel.current?.querySelectorAll<HTMLElement>("[data-template-id]") ?? []);
    cards.find((c) => c.dataset.templateId === shown.id)?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [shown, panel]);
  return shown;
}

/**
 * Follows a press on a card through the window until it is released or becomes a drag. Also
 * tells whether the last press became a drag: the click that a drag released over its own card
 * produces does not select it.
 */
function usePressDrag(onDragStart: StampPaletteProps["onDragStart"]) {
  const drag = usePointerDrag();
  const dragged = useRef(false);

  const press = useCallback(
    (template: StampTemplate, x: number, y: number) => {
      dragged.current = false;
      let press: PressStart<StampTemplate> | null = null;
      const step = (ev: PressEvent<StampTemplate>) => {
        const next = pressStep(press, ev);
        press = next.pressStart;
        if (next.dragStart) {
          dragged.current = true;
          onDragStart(next.dragStart.stamp, next.dragStart.startX, next.dragStart.startY);
        }
      };
      step({ type: "press", stamp: template, x, y });
      // Once the press has become a drag, the palette drag follows the pointer on its own.
      drag({
        onMove: (p) => {
          if (press) step({ type: "move", x: p.x, y: p.y });
        },
        onEnd: () => step({ type: "release" }),
      });
    },
    [onDragStart, drag],
  );
  return { press, pressBecameDrag: () => dragged.current };
}

/** The right-hand panel: the template cards, the "+" button and the two context menus. */
export function StampPalette(props: StampPaletteProps) {
  const { stamps, armedStamp } = props;
  const [menu, setMenu] = useState<MenuState<StampTemplate>>(initialMenuState);
  const { press, pressBecameDrag } = usePressDrag(props.onDragStart);
  const close = useCallback(() => setMenu((s) => closeMenu(s)), []);
  const panel = useRef<HTMLElement>(null);
  const notice = useNotice(props.notice, panel);

  const openPanelMenu = (e: MouseEvent) => {
    // Only the bare panel and the title bar itself, not the "Stamps" text or a button.
    if (e.target !== e.currentTarget) return;
    e.preventDefault();
    setMenu((s) => openMenu(s, e.clientX, e.clientY, null));
  };

  const then = (fn: () => void) => () => {
    fn();
    close();
  };

  const templateItems = (t: StampTemplate): MenuEntry[] => [
    { label: "Edit", onClick: then(() => props.onEditStamp(t)) },
    { label: "Export", onClick: then(() => props.onExportStamp(t.id)) },
    { label: "Duplicate", onClick: then(() => props.onDuplicateStamp(t)) },
    "separator",
    { label: "Move to Top", onClick: then(() => props.onMoveStamp(t.id, "top")) },
    { label: "Move Up", onClick: then(() => props.onMoveStamp(t.id, "up")) },
    { label: "Move Down", onClick: then(() => props.onMoveStamp(t.id, "down")) },
    { label: "Move to Bottom", onClick: then(() => props.onMoveStamp(t.id, "bottom")) },
    "separator",
    {
      label: deleteLabel(menu, t.id),
      danger: true,
      onClick: () => {
        const step = deleteClicked(menu, t.id);
        setMenu(step.state);
        if (step.action) props.onDeleteStamp(step.action.id);
      },
    },
  ];

  const panelItems: MenuEntry[] = [
    { label: "Import Stamp Template...", onClick: then(props.onImportStamp) },
    "separator",
    {
      label: resetLabel(menu),
      danger: true,
      onClick: () => {
        const step = resetClicked(menu);
        setMenu(step.state);
        if (step.action) props.onResetStamps();
      },
    },
  ];

  return (
    <aside className="stamp-palette" data-testid="stamp-palette" onContextMenu={openPanelMenu} ref={panel}>
      <div className="stamp-palette-title" onContextMenu={openPanelMenu}>
        <span className="stamp-palette-title-text">Stamps</span>
        <span className="stamp-palette-buttons">
          <button
            type="button"
            className="stamp-palette-add"
            data-tip="Import stamp from a file"
            aria-label="Import stamp from a file"
            data-testid="import-stamp"
            onClick={props.onImportStamp}
          >
            <FileInput size={13} aria-hidden />
          </button>
          <button type="button" className="stamp-palette-add" data-tip="Create new stamp" aria-label="Create new stamp" data-testid="create-stamp" onClick={props.onCreateStamp}>
            <Plus size={14} aria-hidden />
          </button>
        </span>
      </div>
      <div className="stamp-palette-notice" role="status" aria-live="polite" data-testid="palette-notice">
        {notice?.text ?? ""}
      </div>
      {stamps.length === 0 && <div className="stamp-palette-empty">Click + to create a stamp</div>}
      {stamps.map((t) => {
        const armed = armedStamp !== null && armedStamp.id === t.id;
        return (
          <StampCard
            key={t.id}
            template={t}
            armed={armed}
            onPress={press}
            onClick={(tpl) => {
              if (!pressBecameDrag()) props.onSelectStamp(armed ? null : tpl);
            }}
            onEdit={props.onEditStamp}
            onPlace={props.onPlaceStamp}
            onExport={(tpl) => props.onExportStamp(tpl.id)}
            fresh={notice?.id === t.id}
            onContextMenu={(tpl, x, y) => setMenu((s) => openMenu(s, x, y, tpl))}
          />
        );
      })}
      {menu.contextMenu && (
        <ContextMenu
          x={menu.contextMenu.x}
          y={menu.contextMenu.y}
          items={menu.contextMenu.stamp ? templateItems(menu.contextMenu.stamp) : panelItems}
          onClose={close}
        />
      )}
    </aside>
  );
}
