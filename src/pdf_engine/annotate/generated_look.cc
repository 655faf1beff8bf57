/*
 * Builds a template's drawing as a list of model elements, back to front, with y running downward
 * from the top. look_of prefers the template's own elements and otherwise calls
 * generated_elements, which takes its box from placement_size and derives its tint and text
 * colours from one base colour through adjust. Field values are not filled in here; the lines keep
 * their placeholders.
 */
#include "pdf_engine/annotate/generated_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pdf_engine/annotate/color.h"

namespace pdf_engine::annotate {
namespace {

template <class F>
std::string adjust(std::string_view color, F channel) {
  const auto parsed = parse_hex_color(color);
  if (!parsed) return std::string(color);
  std::string out = "#";
  for (double c : {parsed->r, parsed->g, parsed->b}) {
    // Recovers the original byte from its fraction, so `channel` works on whole numbers from 0 to
    // 255.
    const double v = std::round(c * 255);
    // Halves round upwards; the epsilon absorbs binary fractions such as 0.5 - 1e-16.
    const int rounded = std::clamp(static_cast<int>(std::floor(channel(v) + 0.5 + 1e-9)), 0, 255);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", rounded);
    out += hex;
  }
  return out;
}

}  // namespace

double default_stamp_height(std::size_t field_count) {
  return field_count == 0 ? 40 : 36 + 18 * static_cast<double>(field_count) + 10;
}

// "#5533cc" with k = 0.6: 85, 51 and 204 become 51, 30.6 and 122.4, so "#331f7a".
std::string darken_color(std::string_view color, double k) {
  return adjust(color, [k](double v) { return v * k; });
}

std::string lighten_color(std::string_view color, double k) {
  return adjust(color, [k](double v) { return v + (255 - v) * k; });
}

Size placement_size(const model::StampTemplate& t) {
  const double w = t.width.value_or(0);
  const double h = t.height.value_or(0);
  return {w != 0 ? w : kDefaultStampWidth, h != 0 ? h : default_stamp_height(t.fields.size())};
}

std::vector<model::StampElement> generated_elements(const model::StampTemplate& t) {
  const auto [w, h] = placement_size(t);
  // Replaced before any shade is derived, because adjust would pass an unusable colour through
  // unchanged into the fill and the text.
  const std::string base = parse_hex_color(t.color) ? t.color : kDefaultStampColor;
  const std::string text = darken_color(base, 0.6);
  std::vector<model::StampElement> out;
  model::Rect tint{0, 0, w, h};
  tint.fill = lighten_color(base, 0.7);
  tint.opacity = 0.35;
  out.emplace_back(tint);
  model::Rect border{0, 0, w, h};
  border.stroke = base;
  border.stroke_width = 2.5;
  out.emplace_back(border);
  if (t.fields.empty()) {
    model::Text name{w / 2, h / 2 - 8, t.name};
    name.font_size = 22;
    name.font_family = "Helvetica-Bold";
    name.color = text;
    name.align = "center";
    out.emplace_back(name);
    return out;
  }
  model::Text title{10, 14, t.name};
  title.font_size = 16;
  title.font_family = "Helvetica-Bold";
  title.color = text;
  out.emplace_back(title);
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    const auto& f = t.fields[i];
    // Two fields give lines at y = 34 and 52 in a default height of 82.
    model::Text line{10, 34 + 18 * static_cast<double>(i), f.label + ": {{" + f.key + "}}"};
    line.font_size = 9;
    line.font_family = "Helvetica";
    line.color = text;
    out.emplace_back(line);
  }
  return out;
}

std::vector<model::StampElement> look_of(const model::StampTemplate& t) {
  // An empty list counts as no drawing, just like an absent one.
  if (t.elements && !t.elements->empty()) return *t.elements;
  return generated_elements(t);
}

}  // namespace pdf_engine::annotate
