// Requests from the page to its native window: closing, the menu's state, recent files, the
// file manager. The window provides `__vellumark_window`; without it (tests, a plain browser)
// every request is dropped.

export type WindowOp =
  | { action: "close" }
  | { action: "hold_close" }
  | { action: "close_cancelled" }
  | { action: "menu_state"; data: MenuState }
  | { action: "add_recent"; data: { path: string } }
  | { action: "open_folder"; data: { path: string } }
  | { action: "first_page"; data: FirstPageShape };

/** The page image the page asks first for a document it opens (page 1), drawn ahead by the window. */
export interface FirstPageShape {
  scale: number;
  format: "png" | "bmp";
  hideOwnStamps: boolean;
}

/** Which document items of the native menu can be chosen now. */
export interface MenuState {
  undo: boolean;
  redo: boolean;
  /** Duplicate to Pages…: a stamp is selected. */
  duplicate: boolean;
  /** The selected stamp's size and turn items: a stamp is selected and may change. */
  reshape: boolean;
  save: boolean;
  close: boolean;
}

type WindowHook = (action: string, data?: unknown) => Promise<unknown>;

export function windowOp(op: WindowOp): void {
  const hook = (window as unknown as { __vellumark_window?: WindowHook }).__vellumark_window;
  if (typeof hook !== "function") return;
  const data = "data" in op ? op.data : undefined;
  hook(op.action, data).catch(() => {});
}
