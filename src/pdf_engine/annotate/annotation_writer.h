// Stamp annotations: one /Stamp annotation per placed stamp, each with its own appearance form.
#pragma once

#include <filesystem>
#include <vector>

#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

class QPDF;

namespace pdf_engine::annotate {

// Adds one stamp annotation per stamp to the pages of `doc` (page_index counts pages from 0 in
// page-tree order; stamps for pages that do not exist are ignored). Existing annotations of a
// page stay in front of the new ones, references as references; the page's /Annots becomes a
// direct array. Pages are walked in order and, per page, stamps in input order; each stamp
// adds its appearance objects, then its annotation:
//   << /Type /Annot /Subtype /Stamp /Rect [..] /Contents (name) /AP << /N form >> /F 4 >>
// /Contents is a PDF text string (PDFDocEncoding, else UTF-16BE with a byte-order mark).
// The stamp's x, y, width, height are in the page as shown (cut to its crop box, turned by
// its /Rotate, origin at the lower-left of what is shown); /Rect is that box (for a turned
// stamp, the turned box's bounds) in default user space, and on a turned page the form gets
// the /Matrix that keeps it upright (page_frame.h). An unturned page whose crop box starts at
// 0 0 gives /Rect [x y x+width y+height] and no /Matrix.
// Every stamp is checked first (stamp_checks.h), so a refused batch adds nothing. Throws
// EngineError ("Invalid stamp: ...", "Failed to get page: ...").
// Returns what was left out or done differently (notices.h).
Notices add_annotations(QPDF& doc, const std::vector<model::SaveStamp>& stamps);

// Loads `source`, adds the stamps, prepares the document and writes it to `target` atomically
// (the target is replaced only when complete; `target` may be `source`). Throws EngineError:
// "Failed to load PDF: ...", add_annotations' errors, "Failed to save PDF: ...". Returns add_annotations' notices.
Notices write_annotations(const std::filesystem::path& source, const std::filesystem::path& target,
                          const std::vector<model::SaveStamp>& stamps);

}  // namespace pdf_engine::annotate
