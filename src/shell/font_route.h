// The fonts the PDF writer draws stamp text with, served to the page so that the preview, the
// editor canvas and the palette measure and draw text with the glyphs the PDF will carry:
// - "fonts/standard/NAME" (NAME: one of the twelve standard font names, "Helvetica" to
//   "Courier-BoldOblique"): the face the name is drawn with;
// - "fonts/fallback/NAME/HEX": the face the writer falls back on for the character U+HEX (one
//   to six hexadecimal digits) in NAME's design, weight and slant, as a file of its own.
#pragma once

#include "shell/pool.h"
#include "shell/scheme_response.h"

namespace shell {

inline constexpr const char* kStandardFontRoute = "fonts/standard/";
inline constexpr const char* kFallbackFontRoute = "fonts/fallback/";

// Answers with the installed font file of the name (read once, then kept), or 404.
SchemeHandler standard_font_route();

// Answers with the fallback face (looked up and read on a pool thread), or 404.
SchemeHandler fallback_font_route(WorkerPool& pool);

}  // namespace shell
