// The file formats a page image is given in, and their encoders.
#pragma once

#include <string>
#include <string_view>

#include "util/image.h"

namespace pdf_engine::render {

enum class ImageFormat {
  Png,  // compressed; what the Base64 page commands return
  Bmp,  // uncompressed 32-bit: nothing to compress, larger bytes
};

// "image/png" or "image/bmp".
std::string_view mime_type(ImageFormat format);

// The 8-bit RGBA `pixels` as a file of `format` (PNG: png_writer.h). Throws EngineError
// "Failed to encode PNG: " + the encoder's reason (PNG) or "Failed to encode BMP: " + the
// reason (too large for the format's 32-bit sizes).
std::string encode_image(const util::Pixels& pixels, ImageFormat format);

// A BMP file (BITMAPINFOHEADER, 32 bits per pixel in BGRA order, rows stored top-down) of
// 8-bit RGBA pixels. Throws EngineError as above.
std::string encode_bmp(const util::Pixels& pixels);

}  // namespace pdf_engine::render
