// Where an appearance form lands on the page, and the operators that put it there.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pdf_engine::flatten {

// A PDF transformation matrix [a b c d e f].
using Matrix = std::array<double, 6>;

// The matrix that maps a form onto its annotation rectangle the way viewers draw
// appearances: the form's /BBox is carried through its /Matrix, the bounding box of the result
// is scaled and translated onto `rect` (left, bottom, right, top, normalised). The form's own
// /Matrix is not part of the result; `Do` applies it. Nothing when either box is empty or a
// value is not finite.
std::optional<Matrix> placement_matrix(const std::array<double, 4>& bbox, const Matrix& form_matrix,
                                       const std::array<double, 4>& rect);

// "q", the placement as `cm`, `/name Do`, "Q", one operator per line, each line ending in a
// line feed. Scale factors carry six decimals, offsets four; fixed notation, no exponent,
// never "-0".
std::string placement_operators(const Matrix& placement, std::string_view xobject_name);

// `value` in fixed notation with `decimals` digits after the point; -0 is written as 0.
std::string format_fixed(double value, int decimals);

}  // namespace pdf_engine::flatten
