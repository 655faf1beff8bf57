// Conversion of native dialog results (paths or "file:" URLs) to paths and path text.
#include "commands/dialogs.h"

#include <cctype>
#include <string_view>

#include "commands/error.h"
#include "util/utf8.h"

namespace commands {
namespace {

constexpr const char* kInvalidUrl = "Invalid file URL";

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The URL scheme when `text` starts with one ("scheme:" followed by "//" or, for "file", a
// path), else an empty view. A plain path such as "/tmp/a:b" or "notes:2024.pdf" has none.
std::string_view url_scheme(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = text.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  const std::string_view rest = text.substr(colon + 1);
  if (rest.starts_with("//")) return scheme;
  if (iequals(scheme, "file") && rest.starts_with("/")) return scheme;
  return {};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) throw CommandError(kInvalidUrl);
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) throw CommandError(kInvalidUrl);
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::filesystem::path dialog_path(const std::string& chosen) {
  const std::string_view scheme = url_scheme(chosen);
  if (scheme.empty()) return std::filesystem::path(chosen);
  if (!iequals(scheme, "file")) throw CommandError(kInvalidUrl);

  std::string_view rest = std::string_view(chosen).substr(scheme.size() + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !iequals(host, "localhost")) throw CommandError(kInvalidUrl);
    if (slash == std::string_view::npos) throw CommandError(kInvalidUrl);
    rest.remove_prefix(slash);
  }
  // A query or fragment has no meaning for a local file chosen in a dialog.
  if (rest.find_first_of("?#") != std::string_view::npos) throw CommandError(kInvalidUrl);
  const std::string path = percent_decode(rest);
  if (path.empty() || path.find('\0') != std::string::npos) throw CommandError(kInvalidUrl);
  return std::filesystem::path(path);
}

std::string dialog_path_text(const std::string& chosen) {
  return util::path_text(dialog_path(chosen));
}

}  // namespace commands
