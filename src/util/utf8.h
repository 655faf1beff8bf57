// UTF-8 checks and lossy conversion of native paths to text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace util {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A native path as text for display and JSON (invalid UTF-8 replaced by U+FFFD). File
// operations keep using the native path itself.
inline std::string path_text(const std::filesystem::path& p) { return lossy_utf8(p.native()); }

}  // namespace util
