// The native dialogs as the document commands see them. The shell fills this with GTK's file
// chooser; tests and the scripted test mode use a scripted implementation. Each call blocks
// the calling (pool) thread until the user has chosen; it must never be called on the main
// thread. A result is the chosen path, or a "file:" URL, or nullopt when cancelled.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace commands {

struct FileFilter {
  std::string name;                     // "PDF Files"
  std::vector<std::string> extensions;  // {"pdf"}, without dots
};

struct DialogOptions {
  std::vector<FileFilter> filters;
  std::optional<std::string> suggested_name;   // save dialogs
  std::optional<std::string> start_directory;  // where the dialog opens
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::string> open_file(const DialogOptions& options) = 0;
  virtual std::optional<std::string> save_file(const DialogOptions& options) = 0;
  virtual std::optional<std::string> pick_folder(const DialogOptions& options) = 0;
  // An open dialog where several files may be chosen at once: the chosen paths (or "file:"
  // URLs) in the dialog's order, or nullopt when cancelled. A dialog layer that can only
  // choose one file offers that one.
  virtual std::optional<std::vector<std::string>> open_files(const DialogOptions& options) {
    auto one = open_file(options);
    if (!one) return std::nullopt;
    return std::vector<std::string>{std::move(*one)};
  }
};

// Turns a dialog result into path text: a plain path stays as it is (invalid UTF-8 replaced
// by U+FFFD for display); a "file:" URL whose host is empty or "localhost" becomes its
// (percent-decoded) path; any other URL throws CommandError("Invalid file URL").
std::string dialog_path_text(const std::string& chosen);

// The same dialog result as a native path for file operations: a plain path unchanged, a local
// "file:" URL percent-decoded to its bytes. Throws CommandError("Invalid file URL") like above.
std::filesystem::path dialog_path(const std::string& chosen);

}  // namespace commands
