// The embedded fonts of one save: the font set that finds faces and the embedder that writes
// them, made on first use (a save whose texts all fit the standard fonts never loads a font).
// Every stamp of the save shares them, so a face is embedded once; finish() writes the fonts
// after the last stamp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf_engine/notices.h"
#include "pdf_engine/text/font_embed.h"
#include "pdf_engine/text/font_set.h"
#include "pdf_engine/text/shaper.h"

class QPDF;

namespace pdf_engine::annotate {

class StampFonts {
 public:
  explicit StampFonts(QPDF& doc) : doc_(doc) {}

  text::FontSet& set();
  text::FontEmbedder& embedder();

  // Shapes `text` in the font `font_family` names; a character no installed font has adds a
  // notice naming `stamp_name` (when `notices` is given).
  text::ShapedText shape(std::string_view text, const std::optional<std::string>& font_family,
                         std::string_view stamp_name, Notices* notices);

  // Writes every font used. Nothing happens when no text needed one.
  void finish();

 private:
  QPDF& doc_;
  std::unique_ptr<text::FontSet> set_;
  std::unique_ptr<text::FontEmbedder> embedder_;
};

// Whether `text` is shown in a standard Type 1 font, one WinAnsi byte per character: every
// character has a WinAnsi code and `font_family` is not an embedded family (Poppins). Anything
// else is shaped and drawn with embedded fonts.
bool fits_standard_font(std::string_view text, const std::optional<std::string>& font_family);

}  // namespace pdf_engine::annotate
