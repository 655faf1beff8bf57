/*
 * Reads and changes the one JSON object that holds the user's settings. A change runs under the
 * library lock as load, merge and atomic write, so two changes made at the same time do not drop
 * each other's keys. save_interface_settings checks its values first and then takes that same
 * path, while automation_setting only reads and turns a failure into false.
 */
#include "commands/settings.h"

#include <cmath>
#include <string>

#include "app/settings.h"
#include "commands/error.h"
#include "commands/library_lock.h"
#include "pdf_engine/model/json_value.h"
#include "util/atomic_file.h"

namespace commands::settings {
namespace fs = std::filesystem;

fs::path settings_path() {
  std::string error;
  auto dir = app::data_dir(&error);
  if (!dir) throw CommandError("Failed to get app data dir: " + error);
  return *dir / "settings.json";
}

Json load_settings() {
  const fs::path path = settings_path();
  std::error_code ec;
  if (!fs::exists(path, ec)) return Json::object();
  std::string text;
  try {
    text = util::read_file(path);
  } catch (const util::FileError& e) {
    throw CommandError("Failed to read settings: " + std::string(e.what()));
  }
  Json value;
  try {
    value = pdf_engine::model::parse_json_strict(text);
  } catch (const std::exception& e) {
    throw CommandError("Failed to parse settings: " + std::string(e.what()));
  }
  // Valid JSON of another kind, such as [] or 3, is refused here, so callers can look up and set
  // keys without checking again.
  if (!value.is_object()) throw CommandError("Failed to parse settings: not a JSON object");
  return value;
}

void update_settings(const Json& changes) {
  LibraryLock lock;  // creates the data directory too
  Json stored = load_settings();
  if (changes.is_object()) {
    // A stored key keeps its place and gets the new value; a new key goes to the end, as
    // ordered_json keeps insertion order.
    for (const auto& [key, value] : changes.items()) stored[key] = value;
  }
  const fs::path path = settings_path();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw CommandError("Failed to create app data dir: " + ec.message());
  try {
    // The replace handler turns invalid UTF-8 in a string into U+FFFD, where the default handler
    // would throw.
    util::write_file_atomic(path, stored.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
  } catch (const util::FileError& e) {
    throw CommandError("Failed to write settings: " + e.describe());
  }
}

bool automation_setting() noexcept {
  try {
    const Json s = load_settings();
    auto it = s.find(std::string(kAutomationKey));
    return it != s.end() && it->is_boolean() && it->get<bool>();
  } catch (...) {
    // An exception leaving a noexcept function would end the program.
    return false;
  }
}

void save_interface_settings(const InterfaceSettings& s) {
  const bool format_ok = !s.date_format.empty() && s.date_format.size() <= 64 &&
                         s.date_format.find_first_not_of(" \t") != std::string::npos;
  if (!format_ok) throw CommandError("Invalid setting: date_format");
  // NaN compares false with both limits, so it needs the isfinite test; 0.25 and 4 themselves
  // pass.
  if (!std::isfinite(s.default_zoom) || s.default_zoom < 0.25 || s.default_zoom > 4) {
    throw CommandError("Invalid setting: default_zoom");
  }
  if (s.theme != "system" && s.theme != "light" && s.theme != "dark") {
    throw CommandError("Invalid setting: theme");
  }
  update_settings(
      {{"date_format", s.date_format}, {"default_zoom", s.default_zoom}, {"theme", s.theme}});
}

}  // namespace commands::settings
