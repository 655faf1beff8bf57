/*
 * Resolves a shape's colour texts into one Paint; the state written before the path and the
 * operator after it both branch on that Paint, so they agree.
 */
#include "pdf_engine/annotate/paint.h"

#include "pdf_engine/annotate/content.h"

namespace pdf_engine::annotate {
namespace {

std::optional<Color> colour_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_hex_color(*text);
}

}  // namespace

Paint resolve_paint(const std::optional<std::string>& fill, const std::optional<std::string>& stroke,
                    const std::optional<double>& stroke_width) {
  // Only a missing width becomes 1; a given 0 stays 0.
  return Paint{colour_of(fill), colour_of(stroke), stroke_width.value_or(kDefaultStrokeWidth)};
}

void emit_color(std::string& buf, const Color& c, const char* op) {
  put_number(buf, c.r, kColorDecimals);
  put_number(buf, c.g, kColorDecimals);
  put_number(buf, c.b, kColorDecimals);
  put_op(buf, op);
}

void emit_paint_state(std::string& buf, const Paint& paint) {
  if (paint.fill) emit_color(buf, *paint.fill, "rg");
  if (paint.stroke) {
    emit_color(buf, *paint.stroke, "RG");
    put_number(buf, paint.stroke_width, kCoordDecimals);
    put_op(buf, "w");
  }
}

void emit_paint_op(std::string& buf, const Paint& paint) {
  // Both must be tested first, since a shape with fill and stroke would also match the fill test
  // and lose its outline.
  if (paint.fill && paint.stroke) {
    put_op(buf, "B");
  } else if (paint.fill) {
    put_op(buf, "f");
  } else if (paint.stroke) {
    put_op(buf, "S");
  } else {
    put_op(buf, "n");
  }
}

}  // namespace pdf_engine::annotate
