#include "pdf_engine/annotate/placeholders.h"

namespace pdf_engine::annotate {
namespace {

// Does `rest` start with "{{" key "}}"?
bool starts_with_placeholder(std::string_view rest, std::string_view key) {
  return rest.size() >= key.size() + 4 && rest.substr(2, key.size()) == key &&
         rest.substr(2 + key.size(), 2) == "}}";
}

}  // namespace

std::string fill_placeholders(std::string_view text,
                              const std::unordered_map<std::string, std::string>& fields,
                              std::string_view template_name) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest.size() >= 4 && rest[0] == '{' && rest[1] == '{') {
      const std::pair<const std::string, std::string>* best = nullptr;
      for (const auto& entry : fields) {
        // Two different keys that both match differ in length: take the longer.
        if (starts_with_placeholder(rest, entry.first) &&
            (!best || entry.first.size() > best->first.size())) {
          best = &entry;
        }
      }
      if (best) {
        out += best->second;
        i += best->first.size() + 4;
        continue;
      }
      if (starts_with_placeholder(rest, "name")) {
        out += template_name;
        i += 8;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace pdf_engine::annotate
