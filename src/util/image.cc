// Picture decoding, resizing and PNG encoding: the public face of the image module.
//
// Contract notes:
// - libvips lives in vellumark-image.so (util/image_vips.cc), loaded on the first call that
//   needs it, once per process and thread-safely, and never unmapped (libvips keeps worker
//   threads and registered object types). The command line thus starts without libvips and
//   the ~100 libraries behind it; only picture work pays for them.
// - A missing or unusable module is an ImageError with a plain reason; the failure is kept, so
//   every later call gives the same reason without searching again.
// - decode_image_rgb's channel split needs no library and stays here; fit_within returns a
//   picture that already fits without loading anything.
#include "util/image.h"

#include <string>

#include "util/image_backend.h"

namespace util {

LoadedImageBackend load_image_backend(const ModuleSearch& search, const DynamicLinker& linker) {
  const auto file = find_module(kImageModuleFileName, search);
  if (!file) {
    throw ImageError("the image library is not installed: " +
                     module_not_found_text(kImageModuleFileName, search));
  }
  LoadedImageBackend loaded;
  try {
    loaded.library = SharedLibrary::open(*file, linker, SharedLibrary::Unload::kNever);
    auto entry = reinterpret_cast<ImageBackendEntry>(loaded.library.symbol(kImageBackendSymbol));
    loaded.backend = entry();
  } catch (const BindError& e) {
    throw ImageError(std::string("the image library could not be loaded: ") + e.what());
  }
  if (!loaded.backend || loaded.backend->version != kImageBackendVersion) {
    throw ImageError("the image library " + file->string() +
                     " belongs to another version of the program");
  }
  return loaded;
}

namespace {

// The outcome of the one load attempt: the table, or the reason it is unavailable.
struct BackendSlot {
  LoadedImageBackend loaded;
  std::string error;
};

const ImageBackend& backend() {
  static const BackendSlot slot = [] {  // thread-safe, once
    BackendSlot s;
    try {
      s.loaded = load_image_backend(build_module_search());
    } catch (const ImageError& e) {
      s.error = e.what();
    }
    return s;
  }();
  if (!slot.loaded.backend) throw ImageError(slot.error);
  return *slot.loaded.backend;
}

}  // namespace

Pixels decode_image(std::string_view bytes) { return backend().decode_image(bytes); }

RgbImage decode_image_rgb(std::string_view bytes) {
  const Pixels pixels = decode_image(bytes);
  const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
  const int n = pixels.channels;
  const bool has_alpha = n == 2 || n == 4;
  const bool grey = n <= 2;
  RgbImage out;
  out.width = pixels.width;
  out.height = pixels.height;
  out.rgb.resize(count * 3);
  if (has_alpha) out.alpha.emplace(count, '\0');
  const char* src = pixels.data.data();
  for (size_t i = 0; i < count; ++i, src += n) {
    out.rgb[i * 3 + 0] = src[0];
    out.rgb[i * 3 + 1] = grey ? src[0] : src[1];
    out.rgb[i * 3 + 2] = grey ? src[0] : src[2];
    if (has_alpha) (*out.alpha)[i] = src[n - 1];
  }
  return out;
}

Pixels fit_within(const Pixels& pixels, int max_w, int max_h) {
  if (pixels.width <= max_w && pixels.height <= max_h) return pixels;
  return backend().fit_within(pixels, max_w, max_h);
}

std::string encode_png(const Pixels& pixels) { return backend().encode_png(pixels); }

}  // namespace util
