#include "pdf_engine/annotate/picture_size.h"

#include "util/base64.h"

namespace pdf_engine::annotate {
namespace {

uint32_t be16(std::string_view b, std::size_t at) {
  return (uint32_t{static_cast<unsigned char>(b[at])} << 8) | static_cast<unsigned char>(b[at + 1]);
}

uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::optional<PictureSize> jpeg_size(std::string_view b) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const uint32_t length = be16(b, at + 2);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      return PictureSize{be16(b, at + 7), be16(b, at + 5)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> picture_size(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return PictureSize{be32(b, 16), be32(b, 20)};
  }
  if (b.starts_with("\xFF\xD8\xFF")) return jpeg_size(b);
  return std::nullopt;
}

std::optional<PictureSize> data_url_picture_size(std::string_view src) {
  const auto comma = src.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view payload = src.substr(comma + 1);
  payload = payload.substr(0, payload.find(','));
  // The headers sit near the start: decode at most the first 1 MiB of text (whole groups of
  // four characters, which decode on their own).
  constexpr std::size_t kPrefix = 1 << 20;
  if (payload.size() > kPrefix) payload = payload.substr(0, kPrefix);
  const auto bytes = util::base64_decode(payload);
  if (!bytes) return std::nullopt;
  return picture_size(*bytes);
}

}  // namespace pdf_engine::annotate
