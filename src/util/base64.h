// Base64 with the standard alphabet of RFC 4648 and "=" padding, no line breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace util {

std::string base64_encode(std::string_view bytes);

// Strict decoding: standard alphabet, padding required, canonical (unused bits zero), no
// whitespace. Returns nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace util
