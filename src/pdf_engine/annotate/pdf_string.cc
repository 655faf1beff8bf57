/*
 * Escapes in one pass, so added backslashes are not escaped again: a(b becomes a\(b.
 */
#include "pdf_engine/annotate/pdf_string.h"

namespace pdf_engine::annotate {

std::string escape_pdf_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace pdf_engine::annotate
