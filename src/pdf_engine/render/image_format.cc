/*
 * Turns RGBA pixels into the bytes of an image file: BMP is built here field by field, while PNG
 * is handed to write_png. The BMP path checks the pixels and sizes first, then writes 54 header
 * bytes and the pixel data into one string reserved at its final size.
 */
#include "pdf_engine/render/image_format.h"

#include <cstdint>
#include <limits>

#include "pdf_engine/error.h"
#include "pdf_engine/render/png_writer.h"

namespace pdf_engine::render {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// BMP numbers are little-endian, low byte first: 40 is written by put32 as 28 00 00 00 in hex.
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

std::string_view mime_type(ImageFormat format) {
  return format == ImageFormat::Bmp ? "image/bmp" : "image/png";
}

std::string encode_bmp(const util::Pixels& pixels) {
  // The copy loop below trusts width x height x 4 for both buffers, so the data size must match
  // exactly.
  if (pixels.channels != 4 || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.data.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    throw EngineError("Failed to encode BMP: the pixels are not 8-bit RGBA");
  }
  const uint64_t data_bytes = static_cast<uint64_t>(pixels.width) * pixels.height * 4;
  // A 2 x 1 picture has 8 data bytes and makes a file of 62. At four bytes a pixel, rows already
  // end on the 4-byte boundary BMP requires, so no padding is counted.
  const uint64_t file_bytes = kFileHeaderBytes + kInfoHeaderBytes + data_bytes;
  if (file_bytes > std::numeric_limits<uint32_t>::max() ||
      pixels.height > std::numeric_limits<int32_t>::max()) {
    throw EngineError("Failed to encode BMP: the picture is too large");
  }
  std::string out;
  out.reserve(static_cast<size_t>(file_bytes));
  // File header: "BM", file size, two reserved words, offset of the pixels.
  out += "BM";
  put32(out, static_cast<uint32_t>(file_bytes));
  // One 32-bit zero covers both reserved 16-bit words.
  put32(out, 0);
  put32(out, kFileHeaderBytes + kInfoHeaderBytes);
  // Info header: a negative height stores the rows from the top; 32 bits, no compression.
  put32(out, kInfoHeaderBytes);
  put32(out, static_cast<uint32_t>(pixels.width));
  // Height 100 is stored as -100, the bytes 9C FF FF FF.
  put32(out, static_cast<uint32_t>(-static_cast<int32_t>(pixels.height)));
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // BI_RGB
  put32(out, static_cast<uint32_t>(data_bytes));
  put32(out, 2835);  // 72 dots per inch, in dots per metre
  put32(out, 2835);
  put32(out, 0);  // colours used
  put32(out, 0);  // important colours
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(data_bytes));
  const auto* in = reinterpret_cast<const unsigned char*>(pixels.data.data());
  auto* px = reinterpret_cast<unsigned char*>(out.data() + start);
  // Swaps red and blue, since BMP stores blue first: 10, 20, 30, 255 becomes 30, 20, 10, 255.
  // Without row padding, one loop covers the whole picture.
  for (uint64_t i = 0; i < data_bytes; i += 4) {
    px[i] = in[i + 2];
    px[i + 1] = in[i + 1];
    px[i + 2] = in[i];
    px[i + 3] = in[i + 3];
  }
  return out;
}

std::string encode_image(const util::Pixels& pixels, ImageFormat format) {
  if (format == ImageFormat::Bmp) return encode_bmp(pixels);
  return write_png(pixels);
}

}  // namespace pdf_engine::render
