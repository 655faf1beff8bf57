// What the interface says about a digitally signed document.

/** Why saving is off for a signed document opened for viewing only. */
export const READ_ONLY_SAVE_REASON =
  "Opened for viewing only: this document is digitally signed. Open it again and choose “Continue Anyway” to stamp it.";

/** The tooltip of the "Signed" badge: what a save does to the signatures. */
export function signedBadgeTitle(readOnly: boolean): string {
  if (readOnly) return "This document is digitally signed and open for viewing only; it cannot be saved.";
  return "This document is digitally signed. Save and Save As add the stamps after the signed content, so the signatures stay valid; Flatten & Save rewrites the file and breaks them.";
}
