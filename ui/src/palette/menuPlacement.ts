// Keeps a drawn context menu inside the window.

export interface MenuRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The menu's position moved back inside a window of innerWidth × innerHeight when it sticks out. */
export function placeMenu(r: MenuRect, innerWidth: number, innerHeight: number): { left: number; top: number } {
  let { left, top } = r;
  if (top + r.height > innerHeight) top = innerHeight - r.height - 4;
  if (left + r.width > innerWidth) left = innerWidth - r.width - 4;
  return { left, top };
}
