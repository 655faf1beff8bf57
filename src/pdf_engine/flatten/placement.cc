/*
 * Computes the scale and offset that fit a form onto its annotation rectangle and prints them as
 * content stream operators.
 */
#include "pdf_engine/flatten/placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pdf_engine::flatten {

std::optional<Matrix> placement_matrix(const std::array<double, 4>& bbox, const Matrix& m,
                                       const std::array<double, 4>& rect) {
  // Corners of the /BBox carried through /Matrix; their bounding box is what gets fitted.
  const double xs[2] = {bbox[0], bbox[2]};
  const double ys[2] = {bbox[1], bbox[3]};
  double left = INFINITY, bottom = INFINITY, right = -INFINITY, top = -INFINITY;
  for (double x : xs) {
    for (double y : ys) {
      double tx = m[0] * x + m[2] * y + m[4];
      double ty = m[1] * x + m[3] * y + m[5];
      left = std::min(left, tx);
      right = std::max(right, tx);
      bottom = std::min(bottom, ty);
      top = std::max(top, ty);
    }
  }
  // The comparisons below are written as !(v > 0) so that NaN, which fails every comparison, is
  // refused along with zero and negative sizes.
  double width = right - left, height = top - bottom;
  double rect_width = rect[2] - rect[0], rect_height = rect[3] - rect[1];
  if (!(width > 0) || !(height > 0) || !(rect_width > 0) || !(rect_height > 0)) return std::nullopt;
  double sx = rect_width / width, sy = rect_height / height;
  // With the identity /Matrix, /BBox [10 0 110 50] and rect [100 200 300 250], sx is 2, sy is 1
  // and the offsets are 100 - 10*2 = 80 and 200, so x = 10 lands on 100.
  Matrix out{sx, 0, 0, sy, rect[0] - left * sx, rect[1] - bottom * sy};
  for (double v : out) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return out;
}

std::string format_fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so 400 characters hold it with sign, point
  // and the six decimals used here.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // A negative value that rounds to zero prints as "-0.0...": drop the sign.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string placement_operators(const Matrix& p, std::string_view xobject_name) {
  std::string out = "q\n";
  out += format_fixed(p[0], 6) + ' ' + format_fixed(p[1], 6) + ' ' + format_fixed(p[2], 6) + ' ' +
         format_fixed(p[3], 6) + ' ' + format_fixed(p[4], 4) + ' ' + format_fixed(p[5], 4) + " cm\n";
  out += '/';
  out += xobject_name;
  out += " Do\nQ\n";
  return out;
}

}  // namespace pdf_engine::flatten
