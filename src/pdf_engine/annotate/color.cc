/*
 * Reads "#rrggbb" one digit pair at a time and scales each byte to a fraction; other text gives
 * nullopt, never a partly filled Color.
 */
#include "pdf_engine/annotate/color.h"

namespace pdf_engine::annotate {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> parse_hex_color(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  double channel[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hex_digit(text[2 * i]);
    int lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "#ff8000" gives bytes 255, 128 and 0, so 1, about 0.502 and 0.
    channel[i] = (hi * 16 + lo) / 255.0;
  }
  return Color{channel[0], channel[1], channel[2]};
}

}  // namespace pdf_engine::annotate
