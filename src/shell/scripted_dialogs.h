// Dialogs answered from a file instead of a person, for end-to-end tests. Selected at start-up
// when the environment variable VELLUMARK_TEST_DIALOGS names a file; nothing else sets it.
//
// The file holds one JSON value per line, consumed in order by successive dialog calls: a
// string is the chosen path (or "file:" URL), an array of strings the files chosen together in
// a multi-select dialog (a string there: that one file), null is a cancel. A call finding no line yet is a
// cancel too and consumes nothing, so the next call takes the next line written.
// The file is read again at every call, so a test may append answers while the app runs.
// Every call is also appended to "<file>.log" as one compact JSON line:
//   {"kind":"open_file"|"save_file"|"pick_folder"|"open_files","filters":[{"name":..,"extensions":[..]}],
//    "suggested_name":..|null,"start_directory":..|null}
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "commands/dialogs.h"

namespace shell {

inline constexpr const char* kTestDialogsEnv = "VELLUMARK_TEST_DIALOGS";

class ScriptedDialogs final : public commands::Dialogs {
 public:
  explicit ScriptedDialogs(std::filesystem::path answers);
  std::optional<std::string> open_file(const commands::DialogOptions& options) override;
  std::optional<std::string> save_file(const commands::DialogOptions& options) override;
  std::optional<std::string> pick_folder(const commands::DialogOptions& options) override;
  std::optional<std::vector<std::string>> open_files(const commands::DialogOptions& options) override;

 private:
  // The next answer as a list of chosen paths (a string is a list of one); nullopt: cancel.
  std::optional<std::vector<std::string>> answer(const char* kind,
                                                 const commands::DialogOptions& options);

  std::filesystem::path answers_;
  std::mutex mutex_;
  std::size_t used_ = 0;
};

}  // namespace shell
