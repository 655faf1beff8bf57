/*
 * Shapes text, appends its drawing operators and finally writes the fonts, all through one text
 * session that is opened at the first need and then kept. A caller shapes a line, passes the
 * result to emit, and calls finish when no more lines will follow. fits_standard_font needs no
 * session, so it can be asked first.
 */
#include "pdf_engine/annotate/stamp_fonts.h"

#include <cstdio>

#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/text/font_family.h"
#include "util/utf8.h"

namespace pdf_engine::annotate {
namespace {

std::string utf8_of(char32_t cp) {
  std::string out;
  util::append_utf8(out, cp);
  return out;
}

}  // namespace

text::TextSession& StampFonts::session() {
  if (!session_) session_ = text::open_text_session(doc_);
  return *session_;
}

text::ShapedLine StampFonts::shape(std::string_view text,
                                   const std::optional<std::string>& font_family,
                                   std::string_view stamp_name, Notices* notices) {
  auto shaped = session().shape(text, font_family);
  if (notices) {
    for (char32_t cp : shaped.missing) {
      // Sixteen bytes hold "U+", up to eight hex digits and the terminator. Short values are
      // padded to four digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      notices->push_back({Notice::Kind::ContentLeftOut,
                          "Stamp \"" + std::string(stamp_name) + "\": no installed font has the character " +
                              code + " (" + utf8_of(cp) + "); it is drawn as an empty box"});
    }
  }
  return shaped;
}

void StampFonts::emit(std::string& buf, const text::ShapedLine& line, double size, double x,
                      double baseline, std::string_view actual_text,
                      std::map<std::string, QPDFObjGen>& fonts) {
  session().emit(buf, line, size, x, baseline, actual_text, fonts);
}

void StampFonts::finish() {
  // Tests the pointer instead of calling session(), which would open one just to finish it.
  if (session_) session_->finish();
}

bool fits_standard_font(std::string_view text, const std::optional<std::string>& font_family) {
  if (text::font_choice(font_family).typeface == text::Typeface::Poppins) return false;
  // next_code_point moves i forward itself. An invalid byte reads as U+FFFD, which has no WinAnsi
  // code, so such text does not fit; empty text does.
  for (std::size_t i = 0; i < text.size();) {
    if (win_ansi_code(next_code_point(text, i)) < 0) return false;
  }
  return true;
}

}  // namespace pdf_engine::annotate
