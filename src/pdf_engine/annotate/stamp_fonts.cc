#include "pdf_engine/annotate/stamp_fonts.h"

#include <cstdio>

#include "pdf_engine/annotate/text_encoding.h"
#include "util/utf8.h"

namespace pdf_engine::annotate {
namespace {

std::string utf8_of(char32_t cp) {
  std::string out;
  util::append_utf8(out, cp);
  return out;
}

}  // namespace

text::FontSet& StampFonts::set() {
  if (!set_) set_ = std::make_unique<text::FontSet>();
  return *set_;
}

text::FontEmbedder& StampFonts::embedder() {
  if (!embedder_) embedder_ = std::make_unique<text::FontEmbedder>(doc_);
  return *embedder_;
}

text::ShapedText StampFonts::shape(std::string_view text,
                                   const std::optional<std::string>& font_family,
                                   std::string_view stamp_name, Notices* notices) {
  auto shaped = text::shape_text(text, text::family_spec(font_family), set());
  if (notices) {
    for (char32_t cp : shaped.missing) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      notices->push_back({Notice::Kind::ContentLeftOut,
                          "Stamp \"" + std::string(stamp_name) + "\": no installed font has the character " +
                              code + " (" + utf8_of(cp) + "); it is drawn as an empty box"});
    }
  }
  return shaped;
}

void StampFonts::finish() {
  if (embedder_) embedder_->finish();
}

bool fits_standard_font(std::string_view text, const std::optional<std::string>& font_family) {
  if (font_family && font_family->starts_with("Poppins")) return false;
  for (std::size_t i = 0; i < text.size();) {
    if (win_ansi_code(next_code_point(text, i)) < 0) return false;
  }
  return true;
}

}  // namespace pdf_engine::annotate
