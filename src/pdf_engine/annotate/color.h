// Colour text as the interface writes it: "#" and six hexadecimal digits.
#pragma once

#include <optional>
#include <string_view>

namespace pdf_engine::annotate {

// Components in 0..1 (the channel byte divided by 255).
struct Color {
  double r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

// Exactly "#" and six hexadecimal digits (either case). Nothing else is a colour: no names, no
// 3- or 8-digit forms, no missing or doubled "#", so "ff8000", "##ff8000", "#f80", "red",
// "none" and "transparent" give nullopt, as on screen (tests/shared_cases/colors.json).
std::optional<Color> parse_hex_color(std::string_view text);

}  // namespace pdf_engine::annotate
