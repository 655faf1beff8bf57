/*
 * Answers dialog calls from lines of a file and logs each call. The four public methods pass their
 * kind and options to answer(), which appends the log line, then rereads the file up to the first
 * unused line. The counter used_ is the only position kept between calls, so lines already
 * consumed must stay in place; the file may grow at its end.
 */
#include "shell/scripted_dialogs.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

Json describe(const char* kind, const commands::DialogOptions& o) {
  Json filters = Json::array();
  for (const auto& f : o.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
  return {{"kind", kind},
          {"filters", filters},
          {"suggested_name", o.suggested_name ? Json(*o.suggested_name) : Json(nullptr)},
          {"start_directory", o.start_directory ? Json(*o.start_directory) : Json(nullptr)}};
}

// Reduces a list to one path for the single-choice dialogs: an array line with several strings
// yields its first, the rest being dropped.
std::optional<std::string> single(std::optional<std::vector<std::string>> chosen) {
  if (!chosen || chosen->empty()) return std::nullopt;
  return std::move(chosen->front());
}

}  // namespace

ScriptedDialogs::ScriptedDialogs(std::filesystem::path answers) : answers_(std::move(answers)) {}

std::optional<std::string> ScriptedDialogs::open_file(const commands::DialogOptions& o) {
  return single(answer("open_file", o));
}
std::optional<std::string> ScriptedDialogs::save_file(const commands::DialogOptions& o) {
  return single(answer("save_file", o));
}
std::optional<std::string> ScriptedDialogs::pick_folder(const commands::DialogOptions& o) {
  return single(answer("pick_folder", o));
}
std::optional<std::vector<std::string>> ScriptedDialogs::open_files(const commands::DialogOptions& o) {
  return answer("open_files", o);
}

std::optional<std::vector<std::string>> ScriptedDialogs::answer(const char* kind,
                                                   const commands::DialogOptions& options) {
  // Held for the whole call, so concurrent calls take different lines and the log keeps the order
  // of the answers.
  std::lock_guard lock(mutex_);
  {
    // The inner scope closes the log, writing it out before the answer is looked up.
    std::ofstream log(answers_.string() + ".log", std::ios::app);
    log << describe(kind, options).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  }
  std::ifstream in(answers_);
  std::string line;
  for (std::size_t i = 0; std::getline(in, line); ++i) {
    if (i != used_) continue;
    ++used_;
    const Json v = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (v.is_string()) return std::vector<std::string>{v.get<std::string>()};
    if (v.is_array()) {
      std::vector<std::string> chosen;
      for (const auto& item : v) {
        // Items that are not strings are skipped: ["a", 3] gives one path, and [3] gives a cancel.
        if (item.is_string()) chosen.push_back(item.get<std::string>());
      }
      if (!chosen.empty()) return chosen;
    }
    return std::nullopt;
  }
  return std::nullopt;  // no answer written yet: a cancel that consumes nothing
}

}  // namespace shell
