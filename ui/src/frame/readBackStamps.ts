// Stamps read back from the open document (DocumentInfo.stamps) as placed stamps the window can
// move, refill and delete; after a save, the saved file's stamps matched to the ones on screen.
import type { DocumentInfo, SaveStamp } from "../ipc/records";
import { newStampId, type PlacedStamp } from "./placedStamps";

/** The document's own stamps as placed stamps, each keeping the annotation it came from. */
export function readBackStamps(doc: DocumentInfo, makeId: () => string = newStampId): PlacedStamp[] {
  return (doc.stamps ?? []).map((s) => ({ ...s, id: makeId(), rotation: s.rotation ?? 0 }));
}

/**
 * The pages (from 0, ascending) that held our stamps when the document was opened: a save that
 * replaces our stamps needs to look only there for the ones deleted on screen.
 */
export function ownStampPages(doc: DocumentInfo): number[] {
  return [...new Set((doc.stamps ?? []).map((s) => s.page_index))].sort((a, b) => a - b);
}

/** What a stamp draws: everything but its interface id and the annotation it came from. */
function drawing(s: SaveStamp): string {
  const { template_id, template_name, page_index, x, y, width, height, fields, color, elements, rotation } = s;
  const sortedFields = Object.fromEntries(Object.entries(fields ?? {}).sort(([a], [b]) => (a < b ? -1 : 1)));
  return JSON.stringify([
    template_id,
    template_name,
    page_index,
    x,
    y,
    width,
    height,
    sortedFields,
    color ?? null,
    elements ?? null,
    rotation || 0,
  ]);
}

/**
 * The saved file's stamps (`saved`, read back) in the order of the stamps on screen: each screen
 * stamp keeps its id and takes the annotation that now holds it. A screen stamp the file does
 * not hold (skipped by the writer) stays as it was; a stamp of the file that no screen stamp
 * draws is added with a new id.
 */
export function afterSave(
  onScreen: PlacedStamp[],
  saved: SaveStamp[],
  makeId: () => string = newStampId,
): PlacedStamp[] {
  const left = saved.map((s) => ({ stamp: s, key: drawing(s), taken: false }));
  const out = onScreen.map((p) => {
    const key = drawing(p);
    const match = left.find((l) => !l.taken && l.key === key);
    if (!match) return p;
    match.taken = true;
    return { ...p, annotation: match.stamp.annotation ?? null };
  });
  for (const l of left) {
    if (!l.taken) out.push({ ...l.stamp, id: makeId(), rotation: l.stamp.rotation ?? 0 });
  }
  return out;
}
