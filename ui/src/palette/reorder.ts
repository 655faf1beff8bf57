// Moving a template within the palette order.

export type MoveDirection = "top" | "up" | "down" | "bottom";

/** The list with the template `id` moved; null when it is not in the list. */
export function reorderStamps<T extends { id: string }>(stamps: readonly T[], id: string, direction: MoveDirection): T[] | null {
  const i = stamps.findIndex((s) => s.id === id);
  if (i < 0) return null;
  const list = [...stamps];
  const [moved] = list.splice(i, 1);
  const at =
    direction === "top" ? 0 : direction === "up" ? Math.max(0, i - 1) : direction === "down" ? Math.min(list.length, i + 1) : list.length;
  list.splice(at, 0, moved);
  return list;
}
