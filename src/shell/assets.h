// The built-in interface files, compiled into the executable Brotli-compressed and served to
// the web view from memory under their paths ("index.html", the script bundle, the style
// sheet, the fonts).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

struct Asset {
  std::string_view path;       // "index.html", "assets/app.js", ...
  std::string_view mime_type;  // "text/html", ...
  const unsigned char* brotli_data;
  std::size_t brotli_size;
};

// All embedded files. Provided by the target vm_ui_assets (the real interface) or by the
// shell's placeholder page when the interface is not built.
std::span<const Asset> embedded_assets();

}  // namespace shell
