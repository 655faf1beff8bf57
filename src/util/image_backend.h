// The table the image module (vellumark-image.so, libvips inside) hands to util/image.cc.
// Both sides are built from this header in one build; kImageBackendVersion guards against a
// module left over from another build.
#pragma once

#include <string>
#include <string_view>

#include "util/image.h"
#include "util/module_search.h"
#include "util/shared_library.h"

namespace util {

inline constexpr int kImageBackendVersion = 1;

// The file name of the module, and the C name of its one entry point.
inline constexpr const char* kImageModuleFileName = "vellumark-image.so";
inline constexpr const char* kImageBackendSymbol = "vellumark_image_backend";

// Each function has the contract of its namesake in util/image.h and throws ImageError.
struct ImageBackend {
  int version;
  Pixels (*decode_image)(std::string_view bytes);
  Pixels (*fit_within)(const Pixels& pixels, int max_w, int max_h);
  std::string (*encode_png)(const Pixels& pixels);
};

// The type of the entry point: returns the module's table (static storage, never null).
using ImageBackendEntry = const ImageBackend* (*)();

}  // namespace util

namespace util {

// The module, opened, and its table. The library owner keeps the table's code mapped.
struct LoadedImageBackend {
  SharedLibrary library;
  const ImageBackend* backend = nullptr;
};

// Finds the module with `search` and loads it through `linker`. Throws ImageError with a plain
// reason: not installed (naming the places looked in), not loadable (the linker's text), or
// built for another version.
LoadedImageBackend load_image_backend(const ModuleSearch& search,
                                      const DynamicLinker& linker = system_linker());

}  // namespace util
