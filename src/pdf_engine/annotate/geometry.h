// Boxes of a stamp's appearance.
#pragma once

#include <optional>

namespace pdf_engine::annotate {

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
};

// The appearance form's /BBox for a stamp box of width × height turned by `rotation` degrees
// about its centre. Unturned (no rotation, or 0): [0 0 width height]. Turned: the bounding box
// of the turned stamp, centred on the box, so no corner is clipped:
//   a = |rotation·π/180|, bw = width·|cos a| + height·|sin a|, bh = width·|sin a| + height·|cos a|,
//   [(width−bw)/2, (height−bh)/2, (width+bw)/2, (height+bh)/2].
Box stamp_bbox(double width, double height, const std::optional<double>& rotation);

}  // namespace pdf_engine::annotate
