// The native menu's items reach the page as application events "menu-<action>"; each maps to
// one frame command. Quit, Close and the window manager's close button are one request.

export type MenuCommand =
  | { kind: "open" }
  | { kind: "openPath"; path: string }
  | { kind: "save" }
  | { kind: "saveAs" }
  | { kind: "flatten" }
  | { kind: "close" }
  | { kind: "undo" }
  | { kind: "redo" }
  | { kind: "duplicate" }
  /** One size or turn step of the selected stamp. */
  | { kind: "reshape"; what: "resize" | "turn"; step: 1 | -1 }
  | { kind: "contactSupport" };

export const MENU_EVENTS = [
  "menu-open",
  "menu-open-recent",
  "menu-save",
  "menu-save-as",
  "menu-flatten",
  "menu-close",
  "menu-quit",
  "menu-undo",
  "menu-redo",
  "menu-duplicate",
  "menu-stamp-larger",
  "menu-stamp-smaller",
  "menu-stamp-turn-right",
  "menu-stamp-turn-left",
  "menu-contact-support",
] as const;

export type MenuEvent = (typeof MENU_EVENTS)[number];

/** The command of a menu event; null when its payload is unusable. */
export function menuCommand(event: MenuEvent, payload: unknown): MenuCommand | null {
  switch (event) {
    case "menu-open":
      return { kind: "open" };
    case "menu-open-recent": {
      const path = (payload as { path?: unknown } | null | undefined)?.path;
      return typeof path === "string" && path !== "" ? { kind: "openPath", path } : null;
    }
    case "menu-save":
      return { kind: "save" };
    case "menu-save-as":
      return { kind: "saveAs" };
    case "menu-flatten":
      return { kind: "flatten" };
    case "menu-close":
    case "menu-quit":
      return { kind: "close" };
    case "menu-undo":
      return { kind: "undo" };
    case "menu-redo":
      return { kind: "redo" };
    case "menu-duplicate":
      return { kind: "duplicate" };
    case "menu-stamp-larger":
      return { kind: "reshape", what: "resize", step: 1 };
    case "menu-stamp-smaller":
      return { kind: "reshape", what: "resize", step: -1 };
    case "menu-stamp-turn-right":
      return { kind: "reshape", what: "turn", step: 1 };
    case "menu-stamp-turn-left":
      return { kind: "reshape", what: "turn", step: -1 };
    case "menu-contact-support":
      return { kind: "contactSupport" };
  }
}

/** True when the element edits text itself (its own undo and redo apply there). */
export function isTextEditing(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === "TEXTAREA") return true;
  if (tag === "INPUT") {
    const type = (el as HTMLInputElement).type;
    return !["button", "checkbox", "radio", "range", "submit", "reset", "file", "color"].includes(type);
  }
  return (el as HTMLElement).isContentEditable === true;
}
