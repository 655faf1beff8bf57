// Moving templates and pictures between the user's files and the library, through the native
// dialogs (a Dialogs implementation) or, for the command line, through given paths.
// Every function throws CommandError with the user-facing text; a cancelled dialog is never
// an error and gives nullopt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/dialogs.h"
#include "pdf_engine/model/stamp.h"

namespace commands::transfer {

using pdf_engine::model::StampTemplate;

// Picture files larger than this are refused ("Image too large (max 500KB)").
inline constexpr uint64_t kMaxImageFileBytes = 512'000;
// Imported pictures are scaled down to fit within this square.
inline constexpr int kMaxImageSide = 200;

// --- Dialog commands ---------------------------------------------------------------------

// Shows a save dialog (filter "JSON Files", suggested name `export_file_name`) for the listed
// template with this id and writes it there. Fails before any dialog when the id is unknown.
void export_stamp_template(Dialogs& dialogs, const std::string& id);
// Shows an open dialog (filter "JSON Files"), reads the template, adds it to the user's library
// and returns it as read.
std::optional<StampTemplate> import_stamp_template(Dialogs& dialogs);
// Shows an open dialog (filter "Images") and returns the picture as a
// "data:image/png;base64,..." URL, scaled down to fit within 200 x 200.
std::optional<std::string> import_image_as_base64(Dialogs& dialogs);

// --- The same steps on known paths ---------------------------------------------------------

// The file name an exported template is offered under: its name as written + ".json"
// ("Quality Check.json"), with the characters file systems refuse ('/', '\\', ':', '*', '?', '"',
// '<', '>', '|' and control characters) as "_" and white space and dots trimmed at both ends;
// the id when nothing is left.
std::string export_file_name(const StampTemplate& t);
// The listed template with this id; throws "Template '<id>' not found".
StampTemplate find_listed_template(const std::string& id);
// Writes the template as pretty JSON (no trailing newline), atomically.
void write_template_file(const StampTemplate& t, const std::filesystem::path& path);
// Reads and checks a template file (does not add it to the library).
StampTemplate read_template_file(const std::filesystem::path& path);
// Reads, decodes, fits and re-encodes a picture file as a PNG data URL.
std::string image_file_to_data_url(const std::filesystem::path& path);

}  // namespace commands::transfer
