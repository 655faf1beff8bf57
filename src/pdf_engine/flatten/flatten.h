// Flattening: stamp annotations become ordinary page content.
#pragma once

#include <filesystem>
#include <vector>

#include "pdf_engine/model/stamp.h"

class QPDF;

namespace pdf_engine::flatten {

// Loads `source`, adds the stamps as annotations, flattens every stamp annotation of the
// document into its page, prepares and writes `target` atomically. Throws EngineError
// ("Failed to load PDF: ...", the annotation writer's errors, flatten_doc's errors,
// "Failed to save flattened PDF: ...").
void flatten_and_save(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::vector<model::SaveStamp>& stamps);

// Turns every stamp annotation with a usable appearance into page content, in place; other
// annotations stay. Throws EngineError.
void flatten_doc(QPDF& doc);

}  // namespace pdf_engine::flatten
