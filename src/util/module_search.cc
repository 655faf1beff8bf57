/*
 * Turns the running executable's path and an optional build folder into an ordered list of
 * directories, then tests that list for a module. The search and the error text both build the
 * list with module_directories, so the places named on failure are the ones tried. Filesystem
 * errors in these checks give a missing result, not an exception.
 */
#include "util/module_search.h"

#include "util/dev_search.h"

#include <system_error>

namespace util {

namespace fs = std::filesystem;

ModuleSearch build_module_search() {
  ModuleSearch search;
  std::error_code ec;
  // A failed read leaves executable unset, which drops both directories derived from it.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) search.executable = exe;
  if (const DevSearch dev = dev_search(); dev.enabled) search.build_dir = fs::path(dev.module_dir);
  return search;
}

std::vector<fs::path> module_directories(const ModuleSearch& search) {
  std::vector<fs::path> dirs;
  if (search.executable && search.executable->has_parent_path()) {
    const fs::path exe_dir = search.executable->parent_path();
    dirs.push_back(exe_dir);
    dirs.push_back(exe_dir / ".." / "lib" / "vellumark");
  }
  if (search.build_dir) dirs.push_back(*search.build_dir);
  return dirs;
}

std::optional<fs::path> find_module(std::string_view file_name, const ModuleSearch& search) {
  for (const fs::path& dir : module_directories(search)) {
    const fs::path candidate = dir / file_name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::string module_not_found_text(std::string_view file_name, const ModuleSearch& search) {
  std::string text = std::string(file_name) + " was not found";
  const std::vector<fs::path> dirs = module_directories(search);
  if (dirs.empty()) return text;
  text += " (looked in ";
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i) text += ", ";
    // Normalizing is purely textual: /opt/x/bin/../lib/vellumark is shown as /opt/x/lib/vellumark.
    text += dirs[i].lexically_normal().string();
  }
  return text + ")";
}

}  // namespace util
