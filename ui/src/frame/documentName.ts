// The open document's name as the window and the questions show it.

/** The file name of a path (after the last "/" or "\\"). */
export function fileName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || path;
}

/** The folder of a path, without the trailing separator ("/" for a file at the root). */
export function folderOf(path: string): string {
  const i = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (i < 0) return ".";
  if (i === 0) return path.slice(0, 1);
  return path.slice(0, i);
}

/** The window title: the file name, marked with "*" while there are unsaved changes. */
export function windowTitle(product: string, path: string | null, dirty: boolean): string {
  if (!path) return product;
  return `${dirty ? "*" : ""}${fileName(path)} – ${product}`;
}
