// Fill and stroke painting of one shape.
//
// The PDF standard allows only path construction between the first `m`/`re` of a path and its
// painting operator, so painting is written in two steps around the path:
//   emit_paint_state  before the path: fill colour `rg`, stroke colour `RG`, width `w`;
//   emit_paint_op     after the path: `f` (fill only), `S` (stroke only), `B` (both), or `n`
//                     when there is neither, which ends the path without painting it.
// A fill (stroke) is present when it is given and parses as a colour; absent, empty, "none"
// or "transparent" paint nothing.
#pragma once

#include <optional>
#include <string>

#include "pdf_engine/annotate/color.h"

namespace pdf_engine::annotate {

inline constexpr double kDefaultStrokeWidth = 1;

struct Paint {
  std::optional<Color> fill;
  std::optional<Color> stroke;
  double stroke_width = kDefaultStrokeWidth;  // used only with a stroke
};

Paint resolve_paint(const std::optional<std::string>& fill, const std::optional<std::string>& stroke,
                    const std::optional<double>& stroke_width);

// Appends the colour lines (3 decimals) and, with a stroke, the width line (4 decimals):
// fill only "r g b rg"; stroke only "r g b RG", "w w"; both "rg", "RG", "w". Nothing without
// either.
void emit_paint_state(std::string& buf, const Paint& paint);

// Appends the painting operator: "f", "S", "B", or "n" when nothing is painted.
void emit_paint_op(std::string& buf, const Paint& paint);

// Appends "r g b <op>" with the colour's components (3 decimals); op is "rg" or "RG".
void emit_color(std::string& buf, const Color& c, const char* op);

}  // namespace pdf_engine::annotate
