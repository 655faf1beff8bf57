#include "pdf_engine/annotate/placeholders.h"

#include <vector>

namespace pdf_engine::annotate {
namespace {

using Fields = std::unordered_map<std::string, std::string>;

// Does `rest` start with "{{" key "}}"?
bool starts_with_placeholder(std::string_view rest, std::string_view key) {
  return rest.size() >= key.size() + 4 && rest.substr(2, key.size()) == key &&
         rest.substr(2 + key.size(), 2) == "}}";
}

// Walks `text` once, handing `emit` the pieces of the filled text in order; stops early when
// `emit` returns false. At each "{{" the candidate keys are the text up to the next "}}" (one
// hash look-up) and the few keys that the next "}}" cannot end (those holding "}}" or ending
// in "}", compared directly), so the work
// is linear in the text for any number of fields; the longest matching key wins, as a scan of
// every key would find.
template <typename Emit>
void walk(std::string_view text, const Fields& fields, std::string_view template_name,
          Emit&& emit) {
  std::vector<const Fields::value_type*> odd_keys;
  for (const auto& entry : fields) {
    const std::string& k = entry.first;
    if (k.find("}}") != std::string::npos || (!k.empty() && k.back() == '}')) {
      odd_keys.push_back(&entry);
    }
  }
  std::string key;
  std::size_t next_close = 0;  // the first "}}" at or after i + 2 (npos: none left)
  std::size_t plain = 0;       // start of the text not yet emitted
  std::size_t i = 0;
  while (i + 4 <= text.size()) {
    if (text[i] != '{' || text[i + 1] != '{') {
      ++i;
      continue;
    }
    if (next_close != std::string_view::npos && next_close < i + 2) {
      next_close = text.find("}}", i + 2);
    }
    const Fields::value_type* best = nullptr;
    if (next_close != std::string_view::npos) {
      key.assign(text.substr(i + 2, next_close - i - 2));
      if (auto it = fields.find(key); it != fields.end()) best = &*it;
    }
    const std::string_view rest = text.substr(i);
    for (const auto* entry : odd_keys) {
      if (starts_with_placeholder(rest, entry->first) &&
          (!best || entry->first.size() > best->first.size())) {
        best = entry;
      }
    }
    std::string_view value;
    std::size_t length = 0;
    if (best) {
      value = best->second;
      length = best->first.size() + 4;
    } else if (!template_name.empty() && starts_with_placeholder(rest, "name")) {
      value = template_name;
      length = 8;
    } else {
      ++i;
      continue;
    }
    if (!emit(text.substr(plain, i - plain)) || !emit(value)) return;
    i += length;
    plain = i;
  }
  emit(text.substr(plain));
}

}  // namespace

std::string fill_placeholders(std::string_view text, const Fields& fields,
                              std::string_view template_name) {
  std::string out;
  out.reserve(text.size());
  walk(text, fields, template_name, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

std::size_t filled_length(std::string_view text, const Fields& fields,
                          std::string_view template_name, std::size_t limit) {
  std::size_t total = 0;
  walk(text, fields, template_name, [&total, limit](std::string_view piece) {
    total += piece.size();
    return total <= limit;
  });
  return total;
}

}  // namespace pdf_engine::annotate
