// The last-used directories of the open and save dialogs, remembered across runs in
// last_directories.json in the per-user data directory. Reading is lenient and writing best
// effort: a missing, damaged or unwritable file never makes a command fail.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace commands::dirs {

struct LastDirectories {
  std::optional<std::string> open;  // directory of the last PDF chosen to open
  std::optional<std::string> save;  // directory of the last save destination or batch folder
  bool operator==(const LastDirectories&) const = default;
};

// The file's path. Throws CommandError("Failed to get app data dir: ...") when the data
// directory cannot be resolved.
std::filesystem::path dirs_path();

// Both entries absent when the file is missing, unreadable, or not an object whose "open" and
// "save" are strings or null (unknown keys ignored). Never throws.
LastDirectories load_dirs() noexcept;

// Creates the directory as needed and replaces the file atomically, as a pretty object with
// exactly "open" then "save" (null when absent). Errors are swallowed. Never throws.
void save_dirs(const LastDirectories& dirs) noexcept;

// Reads the file, lets `change` alter the entries and writes them back, all under the library
// lock, so a change of one entry never undoes another made at the same moment. Best effort,
// like the two above. Never throws.
void update_dirs(const std::function<void(LastDirectories&)>& change) noexcept;

}  // namespace commands::dirs
