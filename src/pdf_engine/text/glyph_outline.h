// A glyph's outline as PDF path construction operators, for a glyph drawn as a path rather than
// shown as text (text extraction then reads nothing for it).
#pragma once

#include <cstdint>
#include <string>

#include "pdf_engine/text/font_face.h"

namespace pdf_engine::text {

// The outline of `gid` with its origin at (x, y), `size` units to the em: "x y m", "x y l",
// "x1 y1 x2 y2 x3 y3 c" (quadratic curves raised to cubic ones) and "h" per contour, no
// painting operator (fill with the nonzero rule). Empty for a glyph without outline.
std::string glyph_outline(const FontFace& face, uint32_t gid, double x, double y, double size);

}  // namespace pdf_engine::text
