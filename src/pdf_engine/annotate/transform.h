// Rotation of everything drawn afterwards about a point, in the current user space.
#pragma once

#include <optional>
#include <string>

namespace pdf_engine::annotate {

// With θ = degrees × π/180, appends three lines:
//   1 0 0 1 cx cy cm
//   cos θ  -sin θ  sin θ  cos θ  0 0 cm      (6 decimals)
//   1 0 0 1 -cx -cy cm                       (a centre coordinate of 0 gives -0.0000)
// In PDF space (y upward) a positive angle turns the drawing clockwise as seen on the page,
// matching the interface. Nothing is appended for no rotation or a rotation of exactly 0.
void apply_rotation(std::string& buf, const std::optional<double>& degrees, double cx, double cy);

}  // namespace pdf_engine::annotate
