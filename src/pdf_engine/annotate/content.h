// Content streams as text: PDF operators appended to a growing byte buffer, one operator per
// line, every line ending with a line feed.
//
// Numbers are written in fixed notation with a fixed count of decimals that depends on the
// number's role (the Decimals constants below), exactly as printf's "%.Nf" would write them
// but independent of the process locale: 12 with four decimals is "12.0000", -3.25 is
// "-3.2500", negative zero is "-0.0000", and no exponent is ever used. A non-finite value,
// which no valid input produces, is written as 0 so that a stream stays parseable.
#pragma once

#include <string>
#include <string_view>

namespace pdf_engine::annotate {

// Decimal counts per role.
inline constexpr int kCoordDecimals = 4;     // coordinates, lengths, widths, rotation offsets
inline constexpr int kMatrixDecimals = 6;    // a, b, c, d of a rotation matrix
inline constexpr int kColorDecimals = 3;     // colour components
inline constexpr int kFontSizeDecimals = 1;  // the size operand of Tf
inline constexpr int kFallbackDecimals = 2;  // sizes and offsets of the fallback appearance

// `value` in fixed notation with `decimals` digits after the point.
std::string format_fixed(double value, int decimals);

// Appends `value` (fixed notation) followed by one space.
void put_number(std::string& buf, double value, int decimals);

// Appends `op` and a line feed; the operands are expected to be in the buffer already.
inline void put_op(std::string& buf, std::string_view op) {
  buf.append(op);
  buf.push_back('\n');
}

// Appends a whole ready-made line (`line` and a line feed).
inline void put_line(std::string& buf, std::string_view line) { put_op(buf, line); }

}  // namespace pdf_engine::annotate
