// The standard Type 1 fonts a text element can use, and their advance widths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdf_engine::annotate {

struct StandardFont {
  const char* resource;   // F1..F7, the name in the appearance's font resources
  const char* base_font;  // /BaseFont
};

// fontFamily -> the standard font of text::font_choice (text/font_family.h): Helvetica F1,
// Helvetica-Bold F2, Courier F3, Courier-Bold F4, Times-Roman F5, Times-Bold F6,
// Helvetica-Oblique F7, Helvetica-BoldOblique F8, Times-Italic F9, Times-BoldItalic F10,
// Courier-Oblique F11, Courier-BoldOblique F12. Poppins (always embedded) gives F1.
StandardFont font_for_family(const std::optional<std::string>& family);

// Width of `text` (UTF-8) in user-space units at `size`, as shown through the font's
// WinAnsiEncoding: size × S / 1000 with S the unsigned 32-bit sum of per-character widths.
// The Courier fonts: 600 per character. Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic,
// Helvetica-Bold: their tables; Helvetica-BoldOblique Helvetica-Bold's; every other name
// (Helvetica, Helvetica-Oblique, unknown) the Helvetica table. The tables give codes 32..126
// and 128..255; a control character (below 32, or 127) takes the fallback width: 500 for the
// Times fonts, 556 for the Helvetica ones. A character WinAnsi lacks is measured as the "?" it
// is shown as.
double pdf_text_width(std::string_view text, std::string_view base_font, double size);

}  // namespace pdf_engine::annotate
