// Flattening: stamp annotations become ordinary page content.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

class QPDF;

namespace pdf_engine::flatten {

// Loads `source`, adds the stamps as annotations, flattens every stamp annotation of the
// document into its page, prepares and writes `target` atomically. `own` says what happens to
// this program's stamps already in the document, as for add_annotations; `password` opens a
// protected source (the output keeps its encryption). Throws EngineError ("Failed to load PDF:
// ...", also for any page that cannot be read, the annotation writer's errors, flatten_doc's
// errors, "Failed to save flattened PDF: ..."). Returns the annotation writer's notices.
Notices flatten_and_save(const std::filesystem::path& source, const std::filesystem::path& target,
                         const std::vector<model::SaveStamp>& stamps,
                         annotate::OwnStamps own = annotate::OwnStamps::Keep,
                         const std::optional<std::string>& password = std::nullopt);

// Turns every stamp annotation with a usable appearance (extract.h says which) into page
// content, in place; every other annotation stays where it was in its page's /Annots.
//
// A page with stamps gets /Contents = [new "q", its old content streams by reference and
// unchanged, new stream with "Q" and the stamps]. Each stamp is its appearance form drawn with
// `Do` under a fresh name in the page's /XObject resources, placed by fitting the form's /BBox
// (through its /Matrix) onto the annotation's /Rect; the form keeps its own resources, so no
// name of the page or of another stamp is touched. A page that inherits /Resources gets its
// own copy of them first. Pages without stamps are left alone.
//
// Not transactional: after an error the pages before are already changed in memory. Throws
// EngineError: "Failed to get page dict: ..." (page list unreadable), "Failed to get
// Resources dict: ..." (/Resources refers to something that is no dictionary), "Failed to get
// page: ..." (the page cannot be changed).
void flatten_doc(QPDF& doc);

}  // namespace pdf_engine::flatten
