// The document commands that go through native dialogs: opening, saving, flattening and batch
// stamping, with the remembered open and save directories.
//
// Every function throws (CommandError, EngineError) with the user-facing text; the command table
// turns it into the reply. A cancelled dialog is never an error: nullopt, or an empty list for
// batch_stamp. Dialog results are kept as native paths for every file operation; the
// replacement-character text (util::path_text) is only what goes back to the page.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/dialogs.h"
#include "pdf_engine/model/stamp.h"

namespace commands::pdf {

using pdf_engine::model::DocumentInfo;
using pdf_engine::model::SaveStamp;

inline constexpr const char* kPdfFilterName = "PDF Files";
inline constexpr const char* kSaveSuggestedName = "stamped.pdf";
inline constexpr const char* kFlattenSuggestedName = "flattened.pdf";

// Open dialog (filter "PDF Files", starting in the remembered open directory): the chosen file,
// its directory remembered; nullopt when cancelled. Nothing is read.
std::optional<std::filesystem::path> choose_pdf(Dialogs& dialogs);

// choose_pdf, then describes the document (with `describe` when given: the window's render
// service).
std::optional<DocumentInfo> open_pdf(Dialogs& dialogs);
std::optional<DocumentInfo> open_pdf(
    Dialogs& dialogs, const std::function<DocumentInfo(const std::string& path)>& describe);

// Describes the document at `path` (no dialog, remembered directories untouched).
DocumentInfo open_pdf_direct(const std::string& path);

// Save dialog (filter "PDF Files", suggested "stamped.pdf" / "flattened.pdf", starting in the
// remembered save directory); remembers the destination's directory before writing, then writes
// the stamps as annotations / burnt into the pages. Returns false when cancelled.
bool save_pdf(Dialogs& dialogs, const std::string& source, const std::vector<SaveStamp>& stamps);
bool flatten_pdf(Dialogs& dialogs, const std::string& source,
                 const std::vector<SaveStamp>& stamps);

// Folder dialog (starting in the remembered save directory); remembers the folder itself, then
// stamps every source into it. Returns the written paths as text, one per source, in order;
// empty when cancelled.
std::vector<std::string> batch_stamp(Dialogs& dialogs, const std::vector<std::string>& sources,
                                     const std::vector<SaveStamp>& stamps, bool flatten);

// Remembers the directory of a file opened without the dialog as the open dialog would (the
// window does this for `vellumark FILE.pdf`). Never fails.
void remember_open_directory(const std::string& file_path);

}  // namespace commands::pdf
