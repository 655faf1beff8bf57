// The user's settings: "settings.json" in the per-user data directory, one JSON object whose
// keys are the settings. A missing file holds no settings. Keys this build does not know are
// kept as they are when another key changes.
//
// Keys: "date_format" ("locale", "iso" or a pattern such as "DD.MM.YYYY"), "default_zoom" (a
// number from 0.25 to 4), "theme" ("system", "light" or "dark"), "automation" (true or false).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace commands::settings {

using Json = nlohmann::ordered_json;

// "settings.json" in the data directory. Throws CommandError ("Failed to get app data dir: ").
std::filesystem::path settings_path();

// The stored object; an empty object when the file does not exist. Throws CommandError
// ("Failed to read settings: ", "Failed to parse settings: " and the reader's text) when the
// file exists but cannot be read, or does not hold a JSON object.
Json load_settings();

// Sets every key of `changes` (an object) in the stored object, keeping the other keys, and
// replaces the file atomically, all under the library lock (library_lock.h). Throws CommandError (the read errors above, "Failed to write
// settings: ").
void update_settings(const Json& changes);

// The "automation" setting: true only when the file holds "automation": true. Any failure to
// read counts as not set. Never throws.
bool automation_setting() noexcept;

inline constexpr std::string_view kAutomationKey = "automation";

// The interface's own settings, as the Settings dialog saves them (save_settings). Each value is
// checked first; a bad one throws CommandError ("Invalid setting: date_format" and so on) and
// nothing is written.
struct InterfaceSettings {
  std::string date_format;
  double default_zoom = 1;
  std::string theme;
};
void save_interface_settings(const InterfaceSettings& s);

}  // namespace commands::settings
