// UTF-8 decoding, checks and lossy conversion of native paths to text. The one UTF-8 decoder of
// the program: validation, lossy repair, the bridge's line check and the PDF text encodings all
// read text through it, so they agree on what is valid.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace util {

// One UTF-8 sequence: its code point and its length in bytes; length 0 when the bytes there are
// not a valid sequence (a stray or missing continuation byte, a truncated end, an overlong
// form, a surrogate, or a value beyond U+10FFFF).
struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The sequence starting at bytes[i] (i < bytes.size()).
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t i);

// Decodes the code point at bytes[i] and advances i past it. An invalid or truncated sequence
// yields U+FFFD and advances by one byte, so a loop over a string always ends.
char32_t next_code_point(std::string_view bytes, std::size_t& i);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A native path as text for display and JSON (invalid UTF-8 replaced by U+FFFD). File
// operations keep using the native path itself.
inline std::string path_text(const std::filesystem::path& p) { return lossy_utf8(p.native()); }

}  // namespace util
