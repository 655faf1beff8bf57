// The fonts the PDF writer draws the standard font names with, served to the page under
// "fonts/standard/NAME" (NAME: one of the twelve standard font names, "Helvetica" to
// "Courier-BoldOblique"), so that the preview, the editor canvas and the
// palette measure and draw text with the glyphs the PDF will carry.
#pragma once

#include "shell/scheme_response.h"

namespace shell {

inline constexpr const char* kStandardFontRoute = "fonts/standard/";

// Answers with the installed font file of the name (read once, then kept), or 404.
SchemeHandler standard_font_route();

}  // namespace shell
