// Text conversions for PDF output: UTF-8 to the WinAnsi encoding the stamp fonts use, and
// UTF-8 to a PDF text string for entries such as /Contents.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace pdf_engine::annotate {

// The program's UTF-8 decoder (invalid sequences read as U+FFFD, one byte at a time).
using util::next_code_point;

// The WinAnsi code of a code point: ASCII (controls included) and U+00A0..U+00FF map to
// themselves, the Windows-1252 characters of 0x80..0x9F (€, ‚, ƒ, „, …, Š, Œ, Ž, curly quotes,
// dashes, ˜, ™, š, œ, ž, Ÿ, ...) to their codes. Returns -1 for anything else.
int win_ansi_code(char32_t cp);

// UTF-8 text as WinAnsi bytes, one byte per character; a character WinAnsi lacks (and an
// invalid UTF-8 sequence) becomes "?".
std::string utf8_to_win_ansi(std::string_view utf8);

// The bytes of a PDF text string for `utf8`: PDFDocEncoding when every character has a code
// there, otherwise UTF-16BE with a byte-order mark. Invalid UTF-8 sequences become U+FFFD.
std::string pdf_text_string_bytes(std::string_view utf8);

}  // namespace pdf_engine::annotate
