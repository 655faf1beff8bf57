// The faces the PDF writer falls back on, handed to the interface so that it draws characters
// the standard faces lack with the very glyphs the PDF carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <hb.h>

namespace pdf_engine::text {

// The face FontSet::fallback picks for `cp` in the style of the standard font name `font_name`
// (one of the twelve names standard_font_name gives, exactly: its design, weight and slant), as
// a font file of that face alone: a face of a collection (.ttc) is taken out of it. Nothing for
// any other name, or when no installed font has `cp`.
std::optional<std::string> fallback_face_file(std::string_view font_name, char32_t cp);

// `face` as a font file of its own: the bytes of its file when that holds only this face, else
// its tables written out as a single-face file.
std::string single_face_file(hb_face_t* face);

}  // namespace pdf_engine::text
