#include "pdf_engine/render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "pdf_engine/error.h"

namespace pdf_engine::render {
namespace {

[[noreturn]] void fail(const std::string& reason) {
  throw EngineError("Failed to encode PNG: " + reason);
}

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The CRC of `n` bytes at `data`, continuing `crc`.
uLong crc_of(uLong crc, const char* data, size_t n) {
  // crc32 takes at most uInt bytes at a time.
  for (size_t done = 0; done < n;) {
    const size_t part = std::min<size_t>(n - done, std::numeric_limits<uInt>::max());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data + done), static_cast<uInt>(part));
    done += part;
  }
  return crc;
}

// Appends a chunk whose data is `out`'s bytes from `data_at` on, preceded by its length and
// type (written there by begin_chunk), followed by the CRC of type and data.
size_t begin_chunk(std::string& out, const char (&type)[5]) {
  put32(out, 0);  // the length, filled in by end_chunk
  out.append(type, 4);
  return out.size();
}

void end_chunk(std::string& out, size_t data_at) {
  const size_t length = out.size() - data_at;
  if (length > 0x7FFFFFFFu) fail("the picture is too large");
  for (int i = 0; i < 4; ++i) out[data_at - 8 + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
  put32(out, static_cast<uint32_t>(crc_of(crc32(0L, Z_NULL, 0), out.data() + data_at - 4, length + 4)));
}

// Owns a deflate stream.
struct Deflater {
  z_stream z{};
  explicit Deflater(const PngSettings& settings) {
    if (deflateInit2(&z, settings.level, Z_DEFLATED, 15, 8,
                     settings.run_lengths ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK) {
      fail("zlib could not start");
    }
  }
  ~Deflater() { deflateEnd(&z); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses `n` bytes at `in` onto the end of `out` (all of what is pending when `last`).
  void put(const unsigned char* in, size_t n, bool last, std::string& out) {
    constexpr size_t kStep = 64 << 10;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
      const size_t used = out.size();
      out.resize(used + kStep);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z.avail_out = static_cast<uInt>(kStep);
      const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.resize(used + kStep - z.avail_out);
      if (status == Z_STREAM_END) return;
      if (status != Z_OK && status != Z_BUF_ERROR) fail("zlib could not compress the picture");
      if (!last && z.avail_in == 0 && z.avail_out != 0) return;
    }
  }
};

// Each row goes to `deflater` as PNG stores it: the filter's type byte, then the filtered
// bytes. One row's buffer; the picture is never copied whole.
void put_rows(const util::Pixels& pixels, PngRowFilter filter, Deflater& deflater, std::string& out) {
  const size_t stride = static_cast<size_t>(pixels.width) * 4;
  std::vector<unsigned char> line(stride + 1);
  const auto* in = reinterpret_cast<const unsigned char*>(pixels.data.data());
  for (int y = 0; y < pixels.height; ++y) {
    const unsigned char* row = in + static_cast<size_t>(y) * stride;
    const unsigned char* up = y > 0 ? row - stride : nullptr;
    unsigned char* dst = line.data() + 1;
    switch (filter) {
      case PngRowFilter::None:
        line[0] = 0;
        std::copy(row, row + stride, dst);
        break;
      case PngRowFilter::Sub:
        line[0] = 1;
        for (size_t i = 0; i < stride; ++i) dst[i] = static_cast<unsigned char>(row[i] - (i >= 4 ? row[i - 4] : 0));
        break;
      case PngRowFilter::Up:
        line[0] = 2;
        for (size_t i = 0; i < stride; ++i) dst[i] = static_cast<unsigned char>(row[i] - (up ? up[i] : 0));
        break;
    }
    deflater.put(line.data(), line.size(), y + 1 == pixels.height, out);
  }
}

}  // namespace

std::string write_png(const util::Pixels& pixels, const PngSettings& settings) {
  if (pixels.channels != 4 || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.data.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    fail("the pixels are not 8-bit RGBA");
  }
  if (static_cast<size_t>(pixels.width) * 4 + 1 > std::numeric_limits<uInt>::max()) {
    fail("the picture is too large");
  }
  std::string out("\x89PNG\r\n\x1a\n", 8);
  size_t at = begin_chunk(out, "IHDR");
  put32(out, static_cast<uint32_t>(pixels.width));
  put32(out, static_cast<uint32_t>(pixels.height));
  out += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filtered, not interlaced
  end_chunk(out, at);
  at = begin_chunk(out, "IDAT");
  {
    Deflater deflater(settings);
    put_rows(pixels, settings.filter, deflater, out);
  }
  end_chunk(out, at);
  at = begin_chunk(out, "IEND");
  end_chunk(out, at);
  return out;
}

}  // namespace pdf_engine::render
