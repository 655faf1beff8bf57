// Adding a picture to the template: ask the core for the file as a data URL, decode it to learn
// its natural size, and build the fitted image element. Returns what should happen; the caller
// adds the element or shows the alert.

import { fittedImage } from "./newElements";
import type { ImageElement } from "./types";

export type ImageImportOutcome =
  | { kind: "cancelled" }
  | { kind: "add"; element: ImageElement }
  | { kind: "alert"; message: string };

export type { Invoke } from "../ipc/commands";
import type { Invoke } from "../ipc/commands";
export type DecodeSize = (src: string) => Promise<{ width: number; height: number }>;

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

export async function importImage(invoke: Invoke, decodeSize: DecodeSize, W: number, H: number): Promise<ImageImportOutcome> {
  let src: unknown;
  try {
    src = await invoke("import_image_as_base64", {});
  } catch (e) {
    return { kind: "alert", message: message(e) };
  }
  if (typeof src !== "string" || src === "") return { kind: "cancelled" };
  let size: { width: number; height: number };
  try {
    size = await decodeSize(src);
  } catch (e) {
    return { kind: "alert", message: message(e) };
  }
  if (!(size.width > 0 && size.height > 0)) return { kind: "alert", message: "Failed to decode image" };
  return { kind: "add", element: fittedImage(src, size.width, size.height, W, H) };
}

/** Decodes a data URL in the page and reports the picture's natural size. */
export const decodeInPage: DecodeSize = (src) =>
  new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => reject(new Error("Failed to decode image"));
    img.src = src;
  });
