// The pixel size of a rendered page, and the limits that keep a request from exhausting the
// machine.
#pragma once

#include <cstdint>
#include <string>

#include "pdf_engine/error.h"

namespace pdf_engine::render {

inline constexpr int kMaxSide = 16384;                       // pixels, either side
inline constexpr uint64_t kMaxPixels = 200'000'000;         // pixels in the whole bitmap

// A request refused for its size or scale, before anything is drawn.
class SizeRefused : public EngineError {
 public:
  explicit SizeRefused(const std::string& reason) : EngineError("Failed to render page: " + reason) {}
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Throws SizeRefused "Failed to render page: " + a plain reason unless `scale` is finite and
// above 0. Checked before anything is loaded.
void check_scale(double scale);

// The bitmap size for a page of width x height points at `scale`, computed in single precision:
// the scale converted to float, each product truncated toward zero (612 x 0.2 gives 122).
// Throws EngineError "Failed to render page: " + a plain reason when the scale is refused, the
// bitmap would be empty, larger than kMaxSide on a side or than kMaxPixels in all.
PixelSize pixel_size(float width, float height, double scale);

}  // namespace pdf_engine::render
