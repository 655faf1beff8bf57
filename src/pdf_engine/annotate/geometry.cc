/*
 * Finds the box enclosing a turned stamp, in the unturned box's own coordinates.
 */
#include "pdf_engine/annotate/geometry.h"

#include <cmath>

namespace pdf_engine::annotate {

Box stamp_bbox(double width, double height, const std::optional<double>& rotation) {
  if (!rotation || *rotation == 0) return {0, 0, width, height};
  const double a = std::abs(*rotation * 0.017453292519943295);
  const double s = std::abs(std::sin(a)), c = std::abs(std::cos(a));
  const double bw = width * c + height * s;
  // For 100 by 50 at 90 degrees, bw is 50 and bh 100, giving about {25, -25, 75, 75}.
  const double bh = width * s + height * c;
  return {(width - bw) / 2, (height - bh) / 2, (width + bw) / 2, (height + bh) / 2};
}

}  // namespace pdf_engine::annotate
