/*
 * Turns a free-form family name into a typeface with two style flags, and such a choice into a
 * standard PDF font name. Both are pure functions, and the second relies on its flags being usable
 * as table indexes.
 */
#include "pdf_engine/text/font_family.h"

#include "util/ascii.h"

namespace pdf_engine::text {

FontChoice font_choice(const std::optional<std::string>& font_family) {
  const std::string name = util::ascii_lower(font_family.value_or(""));
  FontChoice c;
  // Only the start of the name selects the typeface, while the style words may stand anywhere:
  // "Times New Roman Bold" is Times with bold set.
  if (name.starts_with("poppins")) {
    c.typeface = Typeface::Poppins;
  } else if (name.starts_with("courier")) {
    c.typeface = Typeface::Courier;
  } else if (name.starts_with("times")) {
    c.typeface = Typeface::Times;
  }
  c.bold = name.find("bold") != std::string::npos;
  c.italic = c.typeface != Typeface::Poppins &&
             (name.find("italic") != std::string::npos || name.find("oblique") != std::string::npos);
  return c;
}

std::string_view standard_font_name(const FontChoice& c) {
  // [bold][italic]
  static constexpr std::string_view kHelvetica[2][2] = {{"Helvetica", "Helvetica-Oblique"},
                                                        {"Helvetica-Bold", "Helvetica-BoldOblique"}};
  static constexpr std::string_view kTimes[2][2] = {{"Times-Roman", "Times-Italic"},
                                                    {"Times-Bold", "Times-BoldItalic"}};
  static constexpr std::string_view kCourier[2][2] = {{"Courier", "Courier-Oblique"},
                                                      {"Courier-Bold", "Courier-BoldOblique"}};
  switch (c.typeface) {
    // false and true index as 0 and 1, so bold without italic reads [1][0], "Helvetica-Bold".
    case Typeface::Helvetica: return kHelvetica[c.bold][c.italic];
    case Typeface::Times: return kTimes[c.bold][c.italic];
    case Typeface::Courier: return kCourier[c.bold][c.italic];
    case Typeface::Poppins: break;
  }
  return {};
}

}  // namespace pdf_engine::text
