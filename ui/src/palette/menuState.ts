// The palette's context menu with its two-step delete and reset, as a state machine: each event
// returns the next state and the action to carry out, if any.

export interface ContextMenu<T> {
  x: number;
  y: number;
  stamp: T | null;
}

export interface MenuState<T> {
  contextMenu: ContextMenu<T> | null;
  confirmDeleteId: string | null;
  confirmReset: boolean;
}

export function initialMenuState<T>(): MenuState<T> {
  return { contextMenu: null, confirmDeleteId: null, confirmReset: false };
}

export function openMenu<T>(s: MenuState<T>, x: number, y: number, stamp: T | null): MenuState<T> {
  return { ...s, contextMenu: { x, y, stamp } };
}

/** Closing forgets a pending reset; a pending delete stays until it is confirmed. */
export function closeMenu<T>(s: MenuState<T>): MenuState<T> {
  return { ...s, contextMenu: null, confirmReset: false };
}

export type MenuStep<T, A> = { state: MenuState<T>; action: A | null };

/** A click on "Delete": the first only asks for confirmation; the second, on the same template, deletes. */
export function deleteClicked<T>(s: MenuState<T>, id: string): MenuStep<T, { type: "delete"; id: string }> {
  if (s.confirmDeleteId !== id) return { state: { ...s, confirmDeleteId: id }, action: null };
  return { state: closeMenu({ ...s, confirmDeleteId: null }), action: { type: "delete", id } };
}

/** A click on "Reset to Defaults": the first asks for confirmation; the second resets. */
export function resetClicked<T>(s: MenuState<T>): MenuStep<T, { type: "reset" }> {
  if (!s.confirmReset) return { state: { ...s, confirmReset: true }, action: null };
  return { state: closeMenu({ ...s, confirmReset: false }), action: { type: "reset" } };
}

export function deleteLabel<T>(s: MenuState<T>, id: string): string {
  return s.confirmDeleteId === id ? "Confirm Delete?" : "Delete";
}

export function resetLabel<T>(s: MenuState<T>): string {
  return s.confirmReset ? "Confirm Reset?" : "Reset to Defaults";
}
