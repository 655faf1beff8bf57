// Literal strings in content streams.
#pragma once

#include <string>
#include <string_view>

namespace pdf_engine::annotate {

// Escapes text for use between "(" and ")": every backslash is doubled, then "(" and ")" get a
// backslash in front. Nothing else changes (line feeds, carriage returns and bytes above 127
// pass through as they are).
std::string escape_pdf_string(std::string_view text);

}  // namespace pdf_engine::annotate
