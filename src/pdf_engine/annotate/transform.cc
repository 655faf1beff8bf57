/*
 * Appends a rotation about a centre as three matrix operators. It saves no graphics state, so the
 * turn lasts until the caller restores one.
 */
#include "pdf_engine/annotate/transform.h"

#include <cmath>

#include "pdf_engine/annotate/content.h"

namespace pdf_engine::annotate {

void apply_rotation(std::string& buf, const std::optional<double>& degrees, double cx, double cy) {
  if (!degrees || *degrees == 0) return;
  const double theta = *degrees * 0.017453292519943295;
  const double c = std::cos(theta), s = std::sin(theta);
  buf += "1 0 0 1 ";
  put_number(buf, cx, kCoordDecimals);
  put_number(buf, cy, kCoordDecimals);
  put_op(buf, "cm");
  put_number(buf, c, kMatrixDecimals);
  // For 90 degrees the matrix is 0 -1 1 0, which takes (1, 0) to (0, -1): clockwise.
  put_number(buf, -s, kMatrixDecimals);
  put_number(buf, s, kMatrixDecimals);
  put_number(buf, c, kMatrixDecimals);
  put_op(buf, "0 0 cm");
  buf += "1 0 0 1 ";
  put_number(buf, -cx, kCoordDecimals);
  put_number(buf, -cy, kCoordDecimals);
  put_op(buf, "cm");
}

}  // namespace pdf_engine::annotate
