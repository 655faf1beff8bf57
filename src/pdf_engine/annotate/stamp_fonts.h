// The embedded fonts of one save: a text session of the text module (text/text_module.h),
// opened on first use (a save whose texts all fit the standard fonts never loads the module or
// a font). Every stamp of the save shares it, so a face is embedded once; finish() writes the
// fonts after the last stamp.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf_engine/notices.h"
#include "pdf_engine/text/text_module.h"

class QPDF;

namespace pdf_engine::annotate {

class StampFonts {
 public:
  explicit StampFonts(QPDF& doc) : doc_(doc) {}

  // Shapes `text` in the font `font_family` names; a character no installed font has adds a
  // notice naming `stamp_name` (when `notices` is given).
  text::ShapedLine shape(std::string_view text, const std::optional<std::string>& font_family,
                         std::string_view stamp_name, Notices* notices);

  // Appends the operators that show `line` at `size` with its pen starting at (x, baseline)
  // (shaped_text.h), its fonts named in `fonts`.
  void emit(std::string& buf, const text::ShapedLine& line, double size, double x, double baseline,
            std::string_view actual_text, std::map<std::string, QPDFObjGen>& fonts);

  // Writes every font used. Nothing happens when no text needed one.
  void finish();

 private:
  text::TextSession& session();

  QPDF& doc_;
  std::unique_ptr<text::TextSession> session_;
};

// Whether `text` is shown in a standard Type 1 font, one WinAnsi byte per character: every
// character has a WinAnsi code and `font_family` is not an embedded family (Poppins). Anything
// else is shaped and drawn with embedded fonts.
bool fits_standard_font(std::string_view text, const std::optional<std::string>& font_family);

}  // namespace pdf_engine::annotate
