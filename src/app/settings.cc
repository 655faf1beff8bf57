/*
 * Resolves the per-user data directory from environment variables, the first usable one winning,
 * and the running program's path from its /proc link.
 */
#include "app/settings.h"

#include <cstdlib>
#include <system_error>

namespace app {

std::optional<std::filesystem::path> data_dir(std::string* error) {
  // The override is the complete directory: kAppIdentifier is not appended.
  if (const char* dir = std::getenv(kDataDirEnv); dir && *dir) return std::filesystem::path(dir);
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is passed over in favour of HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    if (error) *error = "neither XDG_DATA_HOME nor HOME is set";
    return std::nullopt;
  }
  return base / kAppIdentifier;
}

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

}  // namespace app
