#include "shell/font_route.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pdf_engine/text/text_module.h"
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

}  // namespace shell
