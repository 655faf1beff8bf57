// When stamping harms a document's signatures, and what the user is told. Save As adds the
// stamps as an update after the signed bytes, so signatures stay valid; harm comes only from
// flattening (which rewrites the whole file), from a file that must be rewritten because it
// cannot take an update, and from a certification that allows no annotations.
import type { DocumentInfo } from "../ipc/records";

export interface SignatureWarning {
  title: string;
  text: string;
  confirmLabel: string;
}

const TITLE = "Digitally Signed PDF";

const CERTIFIED =
  "The author certified this PDF and allowed no annotations. Stamps saved into it break the " +
  "certification: PDF readers will report the signature as invalid.";

/** The warning shown when a document is opened, or null. */
export function openWarning(doc: DocumentInfo): SignatureWarning | null {
  if (!doc.has_digital_signatures || !doc.stamps_break_certification) return null;
  return { title: TITLE, text: CERTIFIED, confirmLabel: "Continue Anyway" };
}

/** The warning shown before Save As (flatten false) or Flatten & Save (flatten true), or null. */
export function saveWarning(doc: DocumentInfo, flatten: boolean): SignatureWarning | null {
  if (!doc.has_digital_signatures) return null;
  if (flatten) {
    return {
      title: TITLE,
      text:
        "Flatten & Save writes the stamps into the page content and rewrites the whole file. " +
        "The digital signatures will no longer be valid in the flattened copy. Save As keeps them valid.",
      confirmLabel: "Flatten Anyway",
    };
  }
  if (doc.save_rewrites_file) {
    return {
      title: TITLE,
      text:
        "This PDF cannot take the stamps as an update (the file is damaged, or its encryption is of an unknown kind), so " +
        "saving rewrites the whole file. The digital signatures will no longer be valid in the saved copy.",
      confirmLabel: "Save Anyway",
    };
  }
  if (doc.stamps_break_certification) return { title: TITLE, text: CERTIFIED, confirmLabel: "Save Anyway" };
  return null;
}

/** Shown for a signed document held back at open without a warning of its own (not expected). */
export const SIGNED_FALLBACK: SignatureWarning = {
  title: TITLE,
  text: "This PDF contains digital signatures.",
  confirmLabel: "Continue Anyway",
};
