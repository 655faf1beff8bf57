#pragma once
// ASCII case folding for protocol words and family names: bytes outside A–Z (including every
// byte of a multi-byte UTF-8 sequence) stay as they are, whatever the process's locale.

#include <string>
#include <string_view>

namespace util {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace util
