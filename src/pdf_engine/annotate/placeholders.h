// Field placeholders in stamp text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace pdf_engine::annotate {

// Replaces "{{key}}" by the value of field `key` and "{{name}}" by `template_name`, in one pass
// over the original text: inserted values are never scanned again, so a value holding
// "{{other}}" or "$&" stays exactly as typed. At each "{{" the fields are tried first (a field
// named "name" wins over the template name; where several keys match, the longest), then
// "{{name}}". A placeholder with no matching field is kept literally.
std::string fill_placeholders(std::string_view text,
                              const std::unordered_map<std::string, std::string>& fields,
                              std::string_view template_name);

}  // namespace pdf_engine::annotate
