// Placed stamps: made from a template and the entered values, converted for saving.
import type { FieldValues, SaveStamp, StampTemplate } from "../ipc/records";
import { normalizeTemplate } from "../preview/defaults";

/** A `SaveStamp` plus the identifier it has inside the interface. */
export interface PlacedStamp extends SaveStamp {
  id: string;
}

/** A random version-4 UUID in its 36-character text form. */
export function newStampId(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") {
    try {
      return c.randomUUID();
    } catch {
      // not available outside secure contexts; fall through
    }
  }
  const bytes = new Uint8Array(16);
  if (c && typeof c.getRandomValues === "function") c.getRandomValues(bytes);
  else for (let i = 0; i < 16; i++) bytes[i] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function makePlacedStamp(
  template: StampTemplate,
  values: FieldValues,
  x: number,
  y: number,
  pageIndex: number,
  id: string = newStampId(),
): PlacedStamp {
  const n = normalizeTemplate(template);
  return {
    id,
    template_id: template.id,
    template_name: template.name,
    page_index: pageIndex,
    x,
    y,
    width: n.width || 200,
    height: n.height || 80,
    fields: { ...values },
    color: template.color,
    elements: n.elements ?? null,
    rotation: template.rotation || 0,
  };
}

/**
 * The record sent with save and flatten: no `id`, a rotation of 0 sent as null, and the
 * annotation a read-back stamp came from only when it has one.
 */
export function toSaveStamp(stamp: PlacedStamp): SaveStamp {
  const from = stamp.annotation ? { annotation: stamp.annotation } : {};
  return {
    template_id: stamp.template_id,
    template_name: stamp.template_name,
    page_index: stamp.page_index,
    x: stamp.x,
    y: stamp.y,
    width: stamp.width,
    height: stamp.height,
    fields: stamp.fields,
    color: stamp.color ?? null,
    elements: stamp.elements ?? null,
    rotation: stamp.rotation ? stamp.rotation : null,
    ...from,
  };
}

export function moveStamp(stamps: PlacedStamp[], id: string, x: number, y: number): PlacedStamp[] {
  return stamps.map((s) => (s.id === id ? { ...s, x, y } : s));
}

export function removeStamp(stamps: PlacedStamp[], id: string): PlacedStamp[] {
  return stamps.filter((s) => s.id !== id);
}

/** The template a stamp's generated drawing is rebuilt from when it holds no elements. */
export function templateOfStamp(stamp: SaveStamp): StampTemplate {
  return {
    id: stamp.template_id,
    name: stamp.template_name,
    fields: Object.keys(stamp.fields ?? {}).map((key) => ({
      key,
      label: key,
      field_type: "text",
      default_value: "",
    })),
    color: stamp.color ?? "",
    width: stamp.width,
    height: stamp.height,
  };
}

/**
 * Copies of a stamp on other pages, one per page with the matching id of `ids`: at the same
 * place, kept on each page by `fit` (pages differ in size). Its own page gets no copy.
 */
export function copiesOnPages(
  stamp: PlacedStamp,
  pages: readonly number[],
  ids: readonly string[],
  fit: (copy: PlacedStamp) => PlacedStamp,
): PlacedStamp[] {
  // A copy is a new stamp: it does not come from the annotation its original was read from.
  const { annotation: _readFrom, ...original } = stamp;
  return pages
    .filter((p) => p !== stamp.page_index)
    .map((p, i) => fit({ ...original, id: ids[i] ?? newStampId(), page_index: p, fields: { ...stamp.fields } }));
}
