/*
 * Turns search settings into an ordered list of folders and returns the first path where the
 * library file exists. build_search_settings gathers its inputs from the build and the running
 * process; the other functions work from the settings passed to them, so a caller can supply its
 * own.
 */
#include "pdf_engine/pdfium/library_search.h"

#include <system_error>

#include "util/dev_search.h"

namespace pdf_engine::pdfium {

namespace fs = std::filesystem;

SearchSettings build_search_settings() {
  SearchSettings settings;
  const util::DevSearch dev = util::dev_search();
  settings.dev_library_dir = dev.library_dir;
  settings.search_working_directory = dev.enabled;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // On failure `executable` stays empty, which drops the folders around it from the search instead
  // of raising an error.
  if (!ec && !exe.empty()) settings.executable = exe;
  return settings;
}

std::vector<fs::path> library_directories(const SearchSettings& settings) {
  std::vector<fs::path> dirs;
  if (settings.search_working_directory) {
    dirs.push_back(settings.dev_library_dir);
    dirs.push_back("lib");
  }
  if (settings.executable && settings.executable->has_parent_path()) {
    const fs::path exe_dir = settings.executable->parent_path();
    dirs.push_back(exe_dir);
    // For /opt/app/bin/tool this is /opt/app/bin/../Frameworks, left unnormalised.
    dirs.push_back(exe_dir / ".." / "Frameworks");
    dirs.push_back(exe_dir / ".." / "Resources");
  }
  return dirs;
}

std::optional<fs::path> find_library(const SearchSettings& settings) {
  for (const fs::path& dir : library_directories(settings)) {
    const fs::path candidate = dir / kLibraryFileName;
    std::error_code ec;
    // This overload does not throw for a folder that cannot be examined; it counts as a miss and
    // the search goes on.
    if (fs::exists(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::string library_not_found_text(const SearchSettings& settings) {
  // Names the Linux file too: this build runs on Linux, where neither of the other two names
  // would ever be found.
  return "Could not find PDFium library. Place libpdfium.so (Linux), libpdfium.dylib (macOS) or "
         "pdfium.dll (Windows) in " +
         settings.dev_library_dir.generic_string() + "/";
}

}  // namespace pdf_engine::pdfium
