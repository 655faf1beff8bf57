#include "pdf_engine/annotate/fonts.h"

#include <cstdint>

#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/text/font_family.h"

namespace pdf_engine::annotate {
namespace {

#include "afm_widths.inc"

struct WidthRule {
  const uint16_t* table;  // nullptr: fixed pitch
  uint32_t fallback;      // fixed pitch: the width of every character
};

WidthRule rule_for(std::string_view base_font) {
  if (base_font.starts_with("Courier")) return {nullptr, 600};
  if (base_font == "Times-Roman") return {kTimesRomanWidths, 500};
  if (base_font == "Times-Bold") return {kTimesBoldWidths, 500};
  if (base_font == "Times-Italic") return {kTimesItalicWidths, 500};
  if (base_font == "Times-BoldItalic") return {kTimesBoldItalicWidths, 500};
  // The oblique Helveticas are the upright ones slanted: the same widths.
  if (base_font == "Helvetica-Bold" || base_font == "Helvetica-BoldOblique") return {kHelveticaBoldWidths, 556};
  return {kHelveticaWidths, 556};
}

// Each standard font's resource name; the first seven keep the names earlier files used.
constexpr StandardFont kFonts[] = {
    {"F1", "Helvetica"},          {"F2", "Helvetica-Bold"},   {"F3", "Courier"},
    {"F4", "Courier-Bold"},       {"F5", "Times-Roman"},      {"F6", "Times-Bold"},
    {"F7", "Helvetica-Oblique"},  {"F8", "Helvetica-BoldOblique"}, {"F9", "Times-Italic"},
    {"F10", "Times-BoldItalic"},  {"F11", "Courier-Oblique"}, {"F12", "Courier-BoldOblique"},
};

}  // namespace

StandardFont font_for_family(const std::optional<std::string>& family) {
  const std::string_view name = text::standard_font_name(text::font_choice(family));
  for (const StandardFont& f : kFonts) {
    if (f.base_font == name) return f;
  }
  return kFonts[0];  // Poppins: never drawn in a standard font (fits_standard_font), Helvetica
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
