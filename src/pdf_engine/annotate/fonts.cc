#include "pdf_engine/annotate/fonts.h"

#include <cstdint>

#include "pdf_engine/annotate/text_encoding.h"

namespace pdf_engine::annotate {
namespace {

#include "afm_widths.inc"

struct WidthRule {
  const uint16_t* table;  // nullptr: fixed pitch
  uint32_t fallback;      // fixed pitch: the width of every character
};

WidthRule rule_for(std::string_view base_font) {
  if (base_font == "Courier" || base_font == "Courier-Bold") return {nullptr, 600};
  if (base_font == "Times-Roman") return {kTimesRomanWidths, 500};
  if (base_font == "Times-Bold") return {kTimesBoldWidths, 500};
  if (base_font == "Helvetica-Bold") return {kHelveticaBoldWidths, 556};
  return {kHelveticaWidths, 556};
}

}  // namespace

StandardFont font_for_family(const std::optional<std::string>& family) {
  if (family) {
    const std::string& f = *family;
    if (f == "Helvetica-Bold") return {"F2", "Helvetica-Bold"};
    if (f == "Courier") return {"F3", "Courier"};
    if (f == "Courier-Bold") return {"F4", "Courier-Bold"};
    if (f == "Times-Roman") return {"F5", "Times-Roman"};
    if (f == "Times-Bold") return {"F6", "Times-Bold"};
    if (f == "Helvetica-Oblique") return {"F7", "Helvetica-Oblique"};
  }
  return {"F1", "Helvetica"};
}

double pdf_text_width(std::string_view text, std::string_view base_font, double size) {
  const WidthRule rule = rule_for(base_font);
  uint32_t sum = 0;
  for (std::size_t i = 0; i < text.size();) {
    const int code = win_ansi_code(next_code_point(text, i));
    const int shown = code < 0 ? '?' : code;
    if (!rule.table || shown < 32 || shown == 127) {
      sum += rule.fallback;
    } else {
      sum += rule.table[shown - 32];
    }
  }
  return size * sum / 1000.0;
}

}  // namespace pdf_engine::annotate
