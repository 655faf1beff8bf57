#include "pdf_engine/annotate/content.h"

#include <array>
#include <charconv>
#include <cmath>

namespace pdf_engine::annotate {

std::string format_fixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  // The largest double has 309 integer digits; 6 decimals and a sign fit easily.
  std::array<char, 400> out;
  auto res = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed,
                           decimals);
  return std::string(out.data(), res.ptr);
}

void put_number(std::string& buf, double value, int decimals) {
  buf += format_fixed(value, decimals);
  buf.push_back(' ');
}

}  // namespace pdf_engine::annotate
