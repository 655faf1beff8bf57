// Field placeholders in stamp text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pdf_engine::annotate {

// Replaces "{{key}}" by the value of field `key` and "{{name}}" by `template_name`, in one pass
// over the original text: inserted values are never scanned again, so a value holding
// "{{other}}" or "$&" stays exactly as typed. At each "{{" the fields are tried first (a field
// named "name" wins over the template name; where several keys match, the longest), then
// "{{name}}", filled only when the template name is not empty. A placeholder with no matching
// value is kept literally (tests/shared_cases/placeholders.json: the interface does the same).
// Runs in time linear in the text (and its result), however many fields there are.
std::string fill_placeholders(std::string_view text,
                              const std::unordered_map<std::string, std::string>& fields,
                              std::string_view template_name);

// The length fill_placeholders' result would have, without building it; counting stops as
// soon as it passes `limit` (the result is then some value above `limit`).
std::size_t filled_length(std::string_view text,
                          const std::unordered_map<std::string, std::string>& fields,
                          std::string_view template_name, std::size_t limit);

}  // namespace pdf_engine::annotate
