#include "pdf_engine/render/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <limits>
#include <utility>

#include "pdf_engine/error.h"

namespace pdf_engine::render {
namespace {

[[noreturn]] void fail(const std::string& reason) {
  throw EngineError("Failed to encode PNG: " + reason);
}

// libpng reports an error by calling this and expects it not to return: the reason is kept for
// the caller and control goes back to the setjmp in encode().
void on_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "libpng failed";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The file is gathered in the std::string given as the I/O pointer. No exception may leave
// a libpng callback: a failed append becomes libpng's own error.
void on_write(png_structp png, png_bytep data, size_t n) {
  bool appended = true;
  try {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
  } catch (...) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// Owns a libpng write structure and its info structure.
class PngWrite {
 public:
  explicit PngWrite(std::string* error) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_error, on_warning);
    if (png_ == nullptr) fail("libpng could not start");
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_write_struct(&png_, nullptr);
      fail("libpng could not start");
    }
  }
  ~PngWrite() {
    if (png_ != nullptr) png_destroy_write_struct(&png_, &info_);
  }
  PngWrite(PngWrite&& other) noexcept
      : png_(std::exchange(other.png_, nullptr)), info_(std::exchange(other.info_, nullptr)) {}
  PngWrite& operator=(PngWrite&& other) noexcept {
    std::swap(png_, other.png_);
    std::swap(info_, other.info_);
    return *this;
  }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

int filter_flag(PngRowFilter filter) {
  switch (filter) {
    case PngRowFilter::Sub: return PNG_FILTER_SUB;
    case PngRowFilter::Up: return PNG_FILTER_UP;
    case PngRowFilter::None: break;
  }
  return PNG_FILTER_NONE;
}

// Writes the whole file into `out`, row by row from the pixels (never copied whole: fresh
// memory is slow to touch). Only trivially destructible values live in this frame, since
// libpng's errors come back here by longjmp. False on libpng's error.
bool encode(png_structp png, png_infop info, const util::Pixels& pixels, const PngSettings& settings,
            std::string* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, on_write, on_flush);
  png_set_compression_level(png, settings.level);
  png_set_compression_strategy(png, settings.run_lengths ? Z_RLE : Z_DEFAULT_STRATEGY);
  png_set_compression_buffer_size(png, 64 << 10);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filter_flag(settings.filter));
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(pixels.width) * 4;
  const auto* rows = reinterpret_cast<png_const_bytep>(pixels.data.data());
  for (int y = 0; y < pixels.height; ++y) png_write_row(png, rows + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string write_png(const util::Pixels& pixels, const PngSettings& settings) {
  if (pixels.channels != 4 || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.data.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    fail("the pixels are not 8-bit RGBA");
  }
  if (static_cast<size_t>(pixels.width) * 4 + 1 > std::numeric_limits<png_uint_32>::max()) {
    fail("the picture is too large");
  }
  std::string error;
  std::string out;
  PngWrite writer(&error);
  if (!encode(writer.png(), writer.info(), pixels, settings, &out)) fail(error);
  return out;
}

}  // namespace pdf_engine::render
