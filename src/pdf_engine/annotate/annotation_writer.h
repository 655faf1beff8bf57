// Stamp annotations: one /Stamp annotation per placed stamp, each with its own appearance form.
#pragma once

#include <filesystem>
#include <vector>

#include "pdf_engine/model/stamp.h"

class QPDF;

namespace pdf_engine::annotate {

// Adds one stamp annotation per stamp to the pages of `doc` (page_index counts pages from 0 in
// page-tree order; stamps for pages that do not exist are ignored). Existing annotations of a
// page stay in front of the new ones. Throws EngineError ("Failed to get page: ...", or a
// refusal of a stamp with an unusable size or position).
void add_annotations(QPDF& doc, const std::vector<model::SaveStamp>& stamps);

// Loads `source`, adds the stamps, prepares the document and writes it to `target` atomically
// (the target is replaced only when complete; `target` may be `source`). Throws EngineError:
// "Failed to load PDF: ...", add_annotations' errors, "Failed to save PDF: ...".
void write_annotations(const std::filesystem::path& source, const std::filesystem::path& target,
                       const std::vector<model::SaveStamp>& stamps);

// Last step before writing: classic cross-reference table, and a trailer without the entries of
// a cross-reference stream dictionary (Prev, Type, W, Index, Length, Filter, DecodeParms,
// XRefStm). Cannot fail.
void prepare_for_save(QPDF& doc);

}  // namespace pdf_engine::annotate
