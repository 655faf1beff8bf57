// The pixel size of an image element's picture, read from its header without decoding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pdf_engine::annotate {

struct PictureSize {
  uint32_t width = 0, height = 0;
  uint64_t pixels() const { return uint64_t{width} * height; }
};

// The size in a PNG's IHDR or a JPEG's first frame header (SOF0 to SOF15 but DHT, JPG and DAC);
// nullopt for anything else or a header cut short.
std::optional<PictureSize> picture_size(std::string_view bytes);

// The size of the picture of an image element's `src` as the appearance builder reads it (the
// Base64 text after the first comma, up to the next); nullopt when there is none.
std::optional<PictureSize> data_url_picture_size(std::string_view src);

}  // namespace pdf_engine::annotate
