// Where the PDFium library file is looked for, and in which order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pdf_engine::pdfium {

// The platform's file name for a shared library called "pdfium".
#if defined(__APPLE__)
inline constexpr const char* kLibraryFileName = "libpdfium.dylib";
#elif defined(_WIN32)
inline constexpr const char* kLibraryFileName = "pdfium.dll";
#else
inline constexpr const char* kLibraryFileName = "libpdfium.so";
#endif

struct SearchSettings {
  // The development library folder, relative to the working directory ("lib").
  std::filesystem::path dev_library_dir;
  // Development builds also search the working directory's library folders; installed builds
  // search only beside the executable (a folder must not be able to plant native code).
  bool search_working_directory = false;
  // The running executable's path; none when it cannot be determined.
  std::optional<std::filesystem::path> executable;
};

// The settings of this build: the folder and switch the build was configured with, and the
// executable from /proc/self/exe.
SearchSettings build_search_settings();

// The directories searched, in order: the development library folder, `lib` (both relative to
// the working directory, development builds only), the executable's directory, and its
// ../Frameworks and ../Resources. The last three are left out when the executable or its
// directory is unknown.
std::vector<std::filesystem::path> library_directories(const SearchSettings& settings);

// The library file in the first directory that holds an entry of that name (symbolic links
// followed), or none.
std::optional<std::filesystem::path> find_library(const SearchSettings& settings);

// The error text when no directory holds the library.
std::string library_not_found_text(const SearchSettings& settings);

}  // namespace pdf_engine::pdfium
