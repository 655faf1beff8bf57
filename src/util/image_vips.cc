// Picture decoding, Lanczos resizing and PNG encoding over libvips' C API: the image module
// (vellumark-image.so), loaded by util/image.cc on first use so that only the commands that
// touch pictures pay for libvips and the ~100 libraries it brings.
//
// Contract notes:
// - Only the PNG, JPEG, GIF and WebP loaders are used; the format is chosen from the bytes,
//   never from a name. Other loaders libvips may carry (PDF, SVG, TIFF, ImageMagick...) are
//   refused, so a picture import cannot reach a large attack surface.
// - libvips opens lazily: the header is read first and anything over kMaxImagePixels is
//   refused before a single pixel is decoded.
// - libvips is initialised once per process (thread-safe); its operation cache is off because
//   buffers are keyed by address and a later call could otherwise see an earlier picture; its
//   warnings are silenced so bad input never prints on standard error.
#include "util/image_backend.h"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

namespace util {
namespace {

// Owner of one VipsImage reference.
class Image {
 public:
  Image() = default;
  explicit Image(VipsImage* image) : image_(image) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }
  Image& operator=(Image&& other) noexcept {
    if (this != &other) {
      reset();
      image_ = other.image_;
      other.image_ = nullptr;
    }
    return *this;
  }
  ~Image() { reset(); }

  VipsImage* get() const { return image_; }
  // For the out-parameters of vips operations; the previous image is released first.
  VipsImage** out() {
    reset();
    return &image_;
  }

 private:
  void reset() {
    if (image_) g_object_unref(image_);
    image_ = nullptr;
  }
  VipsImage* image_ = nullptr;
};

// Owner of a g_malloc'd buffer returned by libvips.
struct GFree {
  void operator()(void* p) const { g_free(p); }
};

void ignore_log(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void ensure_vips() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = vips_init("vellumark") == 0;
    if (!ok) return;
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                  G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                      ignore_log, nullptr);
    vips_cache_set_max(0);
    vips_block_untrusted_set(TRUE);
  });
  if (!ok) throw ImageError("the image library could not be initialised");
}

// The library's latest error text, trimmed; the shared buffer is cleared for the next call.
std::string vips_reason(const char* fallback) {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Keep the last line: earlier ones are usually the same failure seen by outer operations.
  if (auto nl = text.rfind('\n'); nl != std::string::npos) text = text.substr(nl + 1);
  return text.empty() ? fallback : text;
}

[[noreturn]] void fail(const char* fallback) { throw ImageError(vips_reason(fallback)); }

bool allowed_loader(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kAllowed = {
      "VipsForeignLoadPngBuffer", "VipsForeignLoadSpngBuffer", "VipsForeignLoadJpegBuffer",
      "VipsForeignLoadNsgifBuffer", "VipsForeignLoadWebpBuffer"};
  return std::find(kAllowed.begin(), kAllowed.end(), name) != kAllowed.end();
}

VipsInterpretation interpretation_for(int channels) {
  return channels <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
}

Image from_pixels(const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.channels < 1 || pixels.channels > 4 ||
      pixels.data.size() != static_cast<size_t>(pixels.width) * pixels.height * pixels.channels) {
    throw ImageError("invalid pixel buffer");
  }
  Image image(vips_image_new_from_memory_copy(pixels.data.data(), pixels.data.size(),
                                              pixels.width, pixels.height, pixels.channels,
                                              VIPS_FORMAT_UCHAR));
  if (!image.get()) fail("could not wrap the pixels");
  image.get()->Type = interpretation_for(pixels.channels);
  return image;
}

Pixels to_pixels(const Image& image) {
  size_t size = 0;
  std::unique_ptr<void, GFree> data(vips_image_write_to_memory(image.get(), &size));
  if (!data) fail("could not decode the picture");
  Pixels out;
  out.width = vips_image_get_width(image.get());
  out.height = vips_image_get_height(image.get());
  out.channels = vips_image_get_bands(image.get());
  out.data.assign(static_cast<const char*>(data.get()), size);
  return out;
}

Pixels vips_decode_image(std::string_view bytes) {
  ensure_vips();
  if (bytes.empty()) throw ImageError("the file is empty");
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  vips_error_clear();
  if (!loader || !allowed_loader(loader)) {
    throw ImageError("unsupported image format (PNG, JPEG, GIF or WebP expected)");
  }
  // The picture is opened lazily: only the header has been read after this call.
  Image image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access",
                                         VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_ERROR,
                                         nullptr));
  if (!image.get()) fail("could not read the picture header");
  const uint64_t width = static_cast<uint64_t>(vips_image_get_width(image.get()));
  const uint64_t height = static_cast<uint64_t>(vips_image_get_height(image.get()));
  if (width * height > kMaxImagePixels) {
    throw ImageError("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, more than the limit of 50 megapixels");
  }

  // Bring every colour type to 8-bit grey or sRGB, keeping an alpha channel.
  VipsInterpretation interpretation = vips_image_get_interpretation(image.get());
  const bool grey = interpretation == VIPS_INTERPRETATION_B_W ||
                    interpretation == VIPS_INTERPRETATION_GREY16;
  const VipsInterpretation target = grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
  if (interpretation != target || vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
    Image converted;
    if (vips_colourspace(image.get(), converted.out(), target, nullptr)) {
      fail("could not convert the colours");
    }
    image = std::move(converted);
  }
  if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
    Image cast;
    if (vips_cast_uchar(image.get(), cast.out(), nullptr)) fail("could not convert the pixels");
    image = std::move(cast);
  }
  const int max_bands = grey ? 2 : 4;
  if (vips_image_get_bands(image.get()) > max_bands) {
    Image trimmed;
    if (vips_extract_band(image.get(), trimmed.out(), 0, "n", max_bands, nullptr)) {
      fail("could not convert the channels");
    }
    image = std::move(trimmed);
  }
  return to_pixels(image);
}

Pixels vips_fit_within(const Pixels& pixels, int max_w, int max_h) {
  if (pixels.width <= max_w && pixels.height <= max_h) return pixels;
  if (max_w <= 0 || max_h <= 0) throw ImageError("invalid target size");
  ensure_vips();

  const double scale = std::min(static_cast<double>(max_w) / pixels.width,
                                static_cast<double>(max_h) / pixels.height);
  const int target_w = std::clamp(static_cast<int>(std::lround(pixels.width * scale)), 1, max_w);
  const int target_h =
      std::clamp(static_cast<int>(std::lround(pixels.height * scale)), 1, max_h);

  // Resample in float with premultiplied alpha, so transparent pixels do not bleed their
  // (meaningless) colour into the edges of opaque ones.
  Image image = from_pixels(pixels);
  const bool has_alpha = pixels.channels == 2 || pixels.channels == 4;
  Image work;
  if (has_alpha) {
    if (vips_premultiply(image.get(), work.out(), nullptr)) fail("could not resize");
  } else {
    if (vips_cast_float(image.get(), work.out(), nullptr)) fail("could not resize");
  }
  Image resized;
  if (vips_resize(work.get(), resized.out(), static_cast<double>(target_w) / pixels.width,
                  "vscale", static_cast<double>(target_h) / pixels.height, "kernel",
                  VIPS_KERNEL_LANCZOS3, nullptr)) {
    fail("could not resize");
  }
  // Guard against an off-by-one from the library's own rounding of the output size.
  const int got_w = vips_image_get_width(resized.get());
  const int got_h = vips_image_get_height(resized.get());
  if (got_w != target_w || got_h != target_h) {
    Image fixed;
    if (vips_embed(resized.get(), fixed.out(), 0, 0, target_w, target_h, "extend",
                   VIPS_EXTEND_COPY, nullptr)) {
      fail("could not resize");
    }
    resized = std::move(fixed);
  }
  if (has_alpha) {
    Image straight;
    if (vips_unpremultiply(resized.get(), straight.out(), nullptr)) fail("could not resize");
    resized = std::move(straight);
  }
  // Round to nearest, then clamp into 0..255 (the cast clamps; it would otherwise truncate).
  Image rounded;
  if (vips_linear1(resized.get(), rounded.out(), 1.0, 0.5, nullptr)) fail("could not resize");
  Image bytes;
  if (vips_cast_uchar(rounded.get(), bytes.out(), nullptr)) fail("could not resize");
  Pixels out = to_pixels(bytes);
  out.channels = pixels.channels;
  return out;
}

std::string vips_encode_png(const Pixels& pixels) {
  ensure_vips();
  Image image = from_pixels(pixels);
  void* buffer = nullptr;
  size_t size = 0;
  if (vips_pngsave_buffer(image.get(), &buffer, &size, "compression", 6, nullptr)) {
    fail("could not encode the picture");
  }
  std::unique_ptr<void, GFree> owned(buffer);
  return std::string(static_cast<const char*>(buffer), size);
}

}  // namespace
}  // namespace util

// The module's one entry point (util::kImageBackendSymbol).
extern "C" const util::ImageBackend* vellumark_image_backend() {
  static const util::ImageBackend backend{util::kImageBackendVersion, &util::vips_decode_image,
                                          &util::vips_fit_within, &util::vips_encode_png};
  return &backend;
}
