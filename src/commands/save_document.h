// Saving the open document from the window: with the stamps as annotations or flattened into
// the pages, to a known destination or through the save dialog, whose suggested name comes from
// the source ("invoice.pdf" → "invoice-stamped.pdf" / "invoice-flattened.pdf"). The reply says
// where the file went, so the window can tell the user and save there again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/dialogs.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

namespace commands::save {

struct SaveRequest {
  std::string source;
  std::vector<pdf_engine::model::SaveStamp> stamps;
  bool flatten = false;
  // Empty: ask with the save dialog. Otherwise the file to write, without asking.
  std::string destination;
  // Replace: `stamps` are all of this program's stamps in the document (the window's, read
  // back and placed): read-back ones moved or refilled are updated in place and the ones left
  // out are removed. Keep: they are added to those already there.
  pdf_engine::annotate::OwnStamps own_stamps = pdf_engine::annotate::OwnStamps::Keep;
  // With Replace: the pages (from 0) where the window found stamps of this program when it
  // opened the document; only these (and the pages that get stamps) are read. nullopt: all.
  pdf_engine::annotate::OwnPages own_stamp_pages = std::nullopt;
};

struct SaveResult {
  std::string path;  // as text (invalid UTF-8 replaced), for the window to show
  pdf_engine::Notices notices;
};

// The name the save dialog suggests for a copy of `source`.
std::string suggested_name(const std::filesystem::path& source, bool flatten);

// Writes the document; nullopt when the dialog was cancelled. Throws on failure.
std::optional<SaveResult> save_document(Dialogs& dialogs, const SaveRequest& request);

// The reply as compact JSON: {"path": ..., "notices": [{"kind": ..., "text": ...}]}.
std::string result_json(const SaveResult& result);

}  // namespace commands::save
