// What saving a document will do, told when it is opened: the stamps of this program it holds
// (to be shown as editable stamps again), whether Save As has to rewrite the whole file instead
// of adding an update, and whether the author's certification forbids adding stamps. The
// interface warns from this before harm is done to signatures.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pdf_engine/model/stamp.h"

namespace pdf_engine::annotate {

struct SaveOutlook {
  std::vector<model::SaveStamp> stamps;     // read_own_stamps
  bool save_rewrites_file = false;          // an update is not possible (update_obstacle)
  bool stamps_break_certification = false;  // certification level 1 or 2
  bool has_digital_signatures = false;      // signature::has_digital_signatures, same load
};

// Loads the document once (with `password` for a protected one). Throws
// EngineError("Failed to load PDF: ...").
SaveOutlook save_outlook(const std::filesystem::path& path,
                         const std::optional<std::string>& password = std::nullopt);

}  // namespace pdf_engine::annotate
