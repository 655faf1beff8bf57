// Where the product's own run-time modules (vellumark-window.so, vellumark-image.so,
// vellumark-text.so) are looked for. They are loaded only when needed, so that the command line
// starts without the window toolkit, the image library or the text libraries.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace util {

struct ModuleSearch {
  // The running executable's path; none when it cannot be determined.
  std::optional<std::filesystem::path> executable;
  // Development builds also look in the build tree's module folder, so test programs (which
  // do not sit beside the executable) find the modules; installed builds never do.
  std::optional<std::filesystem::path> build_dir;
};

// The settings of this build: /proc/self/exe, and the build tree's folder when the build was
// configured for development.
ModuleSearch build_module_search();

// The directories searched, in order: the executable's directory, its ../lib/vellumark (the
// installed layout), then the build tree's folder when set.
std::vector<std::filesystem::path> module_directories(const ModuleSearch& search);

// `file_name` in the first directory that holds it, or none.
std::optional<std::filesystem::path> find_module(std::string_view file_name,
                                                 const ModuleSearch& search);

// The error text when no directory holds `file_name`: names the file and the places searched.
std::string module_not_found_text(std::string_view file_name, const ModuleSearch& search);

}  // namespace util
