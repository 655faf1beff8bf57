/*
 * Writes a document with its stamps to the requested destination, or to one chosen in a dialog
 * when none is given, and collects the engine's notices. The suggested name, the start folder and
 * the remembering of the save folder belong to the dialog path alone; a given destination leaves
 * the remembered folder untouched. result_json then turns the outcome into the reply text.
 */
#include "commands/save_document.h"

#include "commands/dirs.h"
#include "commands/passwords.h"
#include "commands/pdf.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/model/json_value.h"
#include "util/utf8.h"

namespace commands::save {
namespace fs = std::filesystem;

namespace {

// These words go into the JSON reply, so whoever reads it depends on their spelling. A kind
// without its own case comes out as "info".
const char* kind_name(pdf_engine::Notice::Kind kind) {
  switch (kind) {
    case pdf_engine::Notice::Kind::StampSkipped:
      return "stamp_skipped";
    case pdf_engine::Notice::Kind::ContentLeftOut:
      return "content_left_out";
    case pdf_engine::Notice::Kind::Info:
      break;
  }
  return "info";
}

// Where the save dialog opens: the remembered save folder, else the source's own folder.
std::optional<std::string> start_directory(const fs::path& source) {
  const dirs::LastDirectories remembered = dirs::load_dirs();
  if (remembered.save) return remembered.save;
  const fs::path parent = source.parent_path();
  if (parent.empty()) return std::nullopt;
  return util::path_text(parent);
}

void remember_save_directory(const fs::path& target) {
  const fs::path parent = target.parent_path();
  if (parent.empty()) return;
  // save_dirs takes the whole record, so it is loaded first to carry the open directory along
  // unchanged.
  dirs::LastDirectories d = dirs::load_dirs();
  d.save = util::path_text(parent);
  dirs::save_dirs(d);
}

}  // namespace

std::string suggested_name(const fs::path& source, bool flatten) {
  // Only the last extension is dropped: "report.v2.pdf" becomes "report.v2-stamped.pdf", or
  // "report.v2-flattened.pdf" when flattening. A path without a file name has an empty stem and
  // gets the fixed name.
  std::string stem = util::path_text(source.stem());
  if (stem.empty()) return flatten ? pdf::kFlattenSuggestedName : pdf::kSaveSuggestedName;
  return stem + (flatten ? "-flattened.pdf" : "-stamped.pdf");
}

std::optional<SaveResult> save_document(Dialogs& dialogs, const SaveRequest& request) {
  const fs::path source(request.source);
  fs::path target;
  if (request.destination.empty()) {
    DialogOptions options;
    options.filters = {{pdf::kPdfFilterName, {"pdf"}}};
    options.suggested_name = suggested_name(source, request.flatten);
    options.start_directory = start_directory(source);
    const std::optional<std::string> chosen = dialogs.save_file(options);
    if (!chosen) return std::nullopt;
    target = dialog_path(*chosen);  // "Invalid file URL" ends the command
    remember_save_directory(target);  // before writing: kept even if writing fails
  } else {
    target = fs::path(request.destination);
  }
  SaveResult result;
  // A protected document opens with the password typed for it in this session.
  const std::optional<std::string> password = passwords::of(request.source);
  // own_stamp_pages goes to the annotation writer only; it has no effect when flattening.
  result.notices = request.flatten
                       ? pdf_engine::flatten::flatten_and_save(source, target, request.stamps,
                                                               request.own_stamps, password)
                       : pdf_engine::annotate::write_annotations(source, target, request.stamps,
                                                                 request.own_stamps, password,
                                                                 request.own_stamp_pages);
  // This is display text and may hold replacement characters, so file work should use `target`
  // instead.
  result.path = util::path_text(target);
  return result;
}

std::string result_json(const SaveResult& result) {
  // Created as an array so that a save without notices still gives a list, an empty one.
  pdf_engine::model::Json notices = pdf_engine::model::Json::array();
  for (const pdf_engine::Notice& n : result.notices) {
    notices.push_back({{"kind", kind_name(n.kind)}, {"text", n.text}});
  }
  pdf_engine::model::Json reply = {{"path", result.path}, {"notices", std::move(notices)}};
  return pdf_engine::model::dump(reply, pdf_engine::model::Layout::Compact);
}

}  // namespace commands::save
