// Stamp annotations: one /Stamp annotation per placed stamp, each with its own appearance form.
#pragma once

#include <filesystem>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

class QPDF;

namespace pdf_engine::annotate {

// What a save does with the stamps this program wrote into the document before (own_stamps.h).
enum class OwnStamps {
  // They stay. A stamp equal to one of them on the same page is not written again, so saving
  // the same stamps twice writes them once.
  Keep,
  // The stamps given are all of them: one equal to a stamp already there keeps that
  // annotation as it is; the others are added; stamps already there that are not given are
  // removed from their page's /Annots.
  Replace,
};
// With Replace, the pages (from 0) that may hold stamps of ours: those the caller found them on
// when it read them back. Only these pages and the pages that get stamps are read; nullopt
// means every page.
using OwnPages = std::optional<std::set<uint64_t>>;
// In both modes a stamp whose `annotation` names one of ours on its page (it was read back,
// then moved or refilled) is written into that annotation: same object, new content, same
// place in /Annots; when it is unchanged, nothing is written for it.

// Adds one stamp annotation per stamp to the pages of `doc` (page_index counts pages from 0 in
// page-tree order; a stamp for a page that does not exist is skipped with a StampSkipped
// notice, and an image left out of an appearance gives a ContentLeftOut notice). Existing annotations of a
// page stay in front of the new ones, references as references; the page's /Annots becomes a
// direct array. Pages are walked in order and, per page, stamps in input order; each stamp
// adds its appearance objects, then its annotation:
//   << /Type /Annot /Subtype /Stamp /Rect [..] /Contents (name) /AP << /N form >> /F 4
//      /VellumarkStamp (the stamp as JSON) >>
// /Contents is a PDF text string (PDFDocEncoding, else UTF-16BE with a byte-order mark).
// The stamp's x, y, width, height are in the page as shown (cut to its crop box, turned by
// its /Rotate, origin at the lower-left of what is shown); /Rect is that box (for a turned
// stamp, the turned box's bounds) in default user space, and on a turned page the form gets
// the /Matrix that keeps it upright (page_frame.h). An unturned page whose crop box starts at
// 0 0 gives /Rect [x y x+width y+height] and no /Matrix.
// Every stamp is checked first (stamp_checks.h), so a refused batch adds nothing. Throws
// EngineError ("Invalid stamp: ...", "Failed to get page: ...").
// Returns what was left out or done differently (notices.h).
// `own` says what happens to the stamps written before (with Replace, every page of
// `own_pages` is looked at).
Notices add_annotations(QPDF& doc, const std::vector<model::SaveStamp>& stamps,
                        OwnStamps own = OwnStamps::Keep, const OwnPages& own_pages = std::nullopt);

// Loads `source`, adds the stamps as add_annotations does and writes `target` atomically (the
// target is replaced only when complete; `target` may be `source`).
// The output is an incremental update of the source: the source's bytes unchanged, then the
// new annotations with their appearance objects and the page dictionaries that list them, or
// a page's /Annots array itself where the page holds it by reference (unless it is empty or
// names another page: then the page gets a direct array) (incremental_update.h), so existing digital signatures stay valid. When nothing changes the
// output is a copy of the source. An encrypted source gets an update encrypted with its own
// key. A source that cannot take an update (damaged and repaired on loading, or encrypted in a
// way the update cannot extend) is written whole instead, as a classic table, with an Info notice saying
// so. Only the pages that get stamps are read for an update (with Replace, also those of
// `own_pages`, or every page without it; the others stay as they are in the file); a rewrite
// reads and checks every page. `password` opens a protected source.
// Throws EngineError: "Failed to load PDF: ..." (also for a page that cannot be read and has
// to be), add_annotations' errors, "Failed to save PDF: ...". Returns add_annotations' notices.
Notices write_annotations(const std::filesystem::path& source, const std::filesystem::path& target,
                          const std::vector<model::SaveStamp>& stamps,
                          OwnStamps own = OwnStamps::Keep,
                          const std::optional<std::string>& password = std::nullopt,
                          const OwnPages& own_pages = std::nullopt);

}  // namespace pdf_engine::annotate
