#include "shell/font_route.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pdf_engine/text/text_module.h"
#include "shell/main_thread.h"
#include "util/atomic_file.h"

namespace shell {

SchemeHandler standard_font_route() {
  auto cache = std::make_shared<std::map<std::string, std::optional<std::string>>>();
  return [cache](const std::string& path, SchemeResponse response) {
    const std::string name = path.substr(std::string(kStandardFontRoute).size());
    auto it = cache->find(name);
    if (it == cache->end()) {
      std::optional<std::string> bytes;
      try {
        if (auto file = pdf_engine::text::standard_font_path(name)) bytes = util::read_file(*file);
      } catch (const std::exception&) {
        bytes.reset();  // unreadable: answered as missing
      }
      it = cache->emplace(name, std::move(bytes)).first;
    }
    if (!it->second) {
      response.not_found();
      return;
    }
    response.finish(200, "OK", "font/otf", *it->second);
  };
}

namespace {

// A fallback face's address below the route ("Times-Bold/5D0"): the name and the character.
struct FallbackFontAddress {
  std::string font_name;
  char32_t cp = 0;
};

std::optional<FallbackFontAddress> parse_fallback_font_path(std::string_view rest) {
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const std::string_view hex = rest.substr(slash + 1);
  if (hex.empty() || hex.size() > 6) return std::nullopt;
  char32_t cp = 0;
  for (char c : hex) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    cp = cp * 16 + char32_t(digit);
  }
  if (cp > 0x10FFFF) return std::nullopt;
  return FallbackFontAddress{std::string(rest.substr(0, slash)), cp};
}

}  // namespace

SchemeHandler fallback_font_route(WorkerPool& pool) {
  return [&pool](const std::string& path, SchemeResponse response) {
    const auto address = parse_fallback_font_path(
        std::string_view(path).substr(std::string_view(kFallbackFontRoute).size()));
    if (!address) {
      response.not_found();
      return;
    }
    // Finding the face (fontconfig) and reading it (a CJK face is megabytes) is slow: done on a
    // pool thread, the answer finished on the main thread, which owns it.
    auto owned = std::make_shared<SchemeResponse>(std::move(response));
    pool.submit([owned, address = *address]() mutable {
      std::optional<std::string> bytes;
      try {
        bytes = pdf_engine::text::fallback_face_file(address.font_name, address.cp);
      } catch (const std::exception&) {
        bytes.reset();  // no text module or an unreadable file: answered as missing
      }
      post_to_main([response = std::move(owned), bytes = std::move(bytes)]() mutable {
        if (!bytes) {
          response->not_found();
          return;
        }
        response->finish(200, "OK", "font/otf", std::move(*bytes));
      });
    });
  };
}

}  // namespace shell
