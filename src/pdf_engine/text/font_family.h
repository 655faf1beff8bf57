// How a text element's fontFamily name is read: which typeface, bold or not, italic or not. One
// rule for every place that draws text (the standard-font PDF path, the embedded-font path, the
// interface's screen, whose copy is ui/src/preview/fonts.ts); tests/shared_cases/font_mapping.json
// holds both to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdf_engine::text {

enum class Typeface { Helvetica, Times, Courier, Poppins };

struct FontChoice {
  Typeface typeface = Typeface::Helvetica;
  bool bold = false;
  bool italic = false;
  auto operator<=>(const FontChoice&) const = default;
};

// Absent or empty: Helvetica. Otherwise, without regard to case, a name starting "poppins" is
// Poppins, "courier" Courier, "times" Times, anything else Helvetica; it is bold when it contains
// "bold" and italic when it contains "italic" or "oblique". Poppins has no italic face: always
// upright.
FontChoice font_choice(const std::optional<std::string>& font_family);

// The standard PDF font of a choice ("Times-BoldItalic", "Courier-Oblique"); empty for Poppins,
// which is built in and always embedded.
std::string_view standard_font_name(const FontChoice& choice);

}  // namespace pdf_engine::text
