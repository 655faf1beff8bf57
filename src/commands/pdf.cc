/*
 * Runs the dialog commands in one fixed order: load the remembered directories, show the dialog,
 * stop on a cancel, turn the answer into a native path, remember its directory, then do the file
 * work. Saving and flattening share that order through save_with_dialog and differ in the
 * suggested name and the writer they pass, while opening goes through choose_pdf. Passwords are
 * looked up by the source text exactly as the caller gave it, so it has to match the text they
 * were remembered under.
 */
#include "commands/pdf.h"

#include <filesystem>

#include "commands/batch.h"
#include "commands/dirs.h"
#include "commands/pages.h"
#include "commands/passwords.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "util/utf8.h"

namespace commands::pdf {
namespace fs = std::filesystem;

namespace {

DialogOptions pdf_dialog(const std::optional<std::string>& start,
                         std::optional<std::string> suggested = std::nullopt) {
  DialogOptions options;
  options.filters = {{kPdfFilterName, {"pdf"}}};
  options.suggested_name = std::move(suggested);
  options.start_directory = start;
  return options;
}

// The path without its last component, as text; nullopt when it has none.
std::optional<std::string> parent_text(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return std::nullopt;
  return util::path_text(parent);
}

// Re-reads the file and replaces one entry, so the other is carried over as it is now.
void remember_open(const std::optional<std::string>& dir) {
  // A bare name such as "a.pdf" has no parent, so the directory remembered earlier stays.
  if (!dir) return;
  dirs::update_dirs([&](dirs::LastDirectories& d) { d.open = *dir; });
}

void remember_save(const std::optional<std::string>& dir) {
  if (!dir) return;
  dirs::update_dirs([&](dirs::LastDirectories& d) { d.save = *dir; });
}

// `write` runs last and gets the native target. What it throws goes straight to the caller, so
// true means that it returned normally.
template <typename Write>
bool save_with_dialog(Dialogs& dialogs, const char* suggested, Write write) {
  const dirs::LastDirectories remembered = dirs::load_dirs();
  const std::optional<std::string> chosen =
      dialogs.save_file(pdf_dialog(remembered.save, suggested));
  if (!chosen) return false;
  const fs::path target = dialog_path(*chosen);  // "Invalid file URL" ends the command
  remember_save(parent_text(target));             // before writing: kept even if writing fails
  write(target);
  return true;
}

}  // namespace

std::optional<fs::path> choose_pdf(Dialogs& dialogs) {
  const dirs::LastDirectories remembered = dirs::load_dirs();
  const std::optional<std::string> chosen = dialogs.open_file(pdf_dialog(remembered.open));
  if (!chosen) return std::nullopt;
  fs::path path = dialog_path(*chosen);
  remember_open(parent_text(path));  // before reading: kept even if the file fails to open
  return path;
}

std::optional<DocumentInfo> open_pdf(
    Dialogs& dialogs, const std::function<DocumentInfo(const std::string& path)>& describe) {
  const std::optional<fs::path> path = choose_pdf(dialogs);
  if (!path) return std::nullopt;
  // The native bytes go to `describe`, not the display text, in which a name that is not valid
  // UTF-8 would no longer match the file.
  return describe(path->native());
}

std::optional<DocumentInfo> open_pdf(Dialogs& dialogs) {
  return open_pdf(dialogs, [](const std::string& path) { return pages::describe_document(path); });
}

DocumentInfo open_pdf_direct(const std::string& path) { return pages::describe_document(path); }

bool save_pdf(Dialogs& dialogs, const std::string& source, const std::vector<SaveStamp>& stamps) {
  // Capturing by reference works because save_with_dialog calls the writer before it returns. The
  // password is looked up then too, after the dialog has closed.
  return save_with_dialog(dialogs, kSaveSuggestedName, [&](const fs::path& target) {
    pdf_engine::annotate::write_annotations(source, target, stamps, pdf_engine::annotate::OwnStamps::Keep,
                                            passwords::of(source));
  });
}

bool flatten_pdf(Dialogs& dialogs, const std::string& source,
                 const std::vector<SaveStamp>& stamps) {
  return save_with_dialog(dialogs, kFlattenSuggestedName, [&](const fs::path& target) {
    pdf_engine::flatten::flatten_and_save(source, target, stamps,
                                          pdf_engine::annotate::OwnStamps::Keep, passwords::of(source));
  });
}

std::vector<std::string> batch_stamp(Dialogs& dialogs, const std::vector<std::string>& sources,
                                     const std::vector<SaveStamp>& stamps, bool flatten) {
  const dirs::LastDirectories remembered = dirs::load_dirs();
  DialogOptions options;  // no filter, no suggested name
  options.start_directory = remembered.save;
  const std::optional<std::string> chosen = dialogs.pick_folder(options);
  if (!chosen) return {};
  const fs::path folder = dialog_path(*chosen);
  remember_save(util::path_text(folder));  // the folder itself, not its parent
  const std::vector<fs::path> native_sources(sources.begin(), sources.end());
  std::vector<std::string> written;
  // The folder is already remembered here, so it stays so even when stamping throws and no list is
  // returned.
  for (const fs::path& p : batch::stamp_files(native_sources, folder, stamps, flatten)) {
    written.push_back(util::path_text(p));
  }
  return written;
}

void remember_open_directory(const std::string& file_path) {
  // For "/a/b.pdf" this stores "/a", under the same entry that choose_pdf reads.
  remember_open(parent_text(fs::path(file_path)));
}

}  // namespace commands::pdf
