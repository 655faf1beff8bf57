#include "pdf_engine/render/pixel_size.h"

#include <cmath>
#include <string>

#include "pdf_engine/error.h"

namespace pdf_engine::render {
namespace {

[[noreturn]] void refuse(const std::string& reason) {
  throw SizeRefused(reason);
}

}  // namespace

void check_scale(double scale) {
  if (!std::isfinite(scale) || !(scale > 0)) {
    refuse("the scale must be a finite number greater than 0");
  }
}

PixelSize pixel_size(float width, float height, double scale) {
  check_scale(scale);
  const float s = static_cast<float>(scale);
  const float w = width * s;
  const float h = height * s;
  // Compared as floats first: a product beyond int's range must not reach the conversion.
  if (!(w < kMaxSide + 1.0f) || !(h < kMaxSide + 1.0f)) {
    refuse("the image would be larger than " + std::to_string(kMaxSide) + " pixels on a side");
  }
  // Below one pixel (a negative or NaN size included) nothing is drawn; such a product must
  // not reach the conversion either.
  if (!(w >= 1.0f) || !(h >= 1.0f)) refuse("the image would be empty (scale too small)");
  const PixelSize size{static_cast<int>(w), static_cast<int>(h)};
  if (static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height) > kMaxPixels) {
    refuse("the image would be larger than 200 megapixels");
  }
  return size;
}

}  // namespace pdf_engine::render
