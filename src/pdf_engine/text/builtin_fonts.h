// Fonts built into the program: the interface's own Poppins faces (SIL Open Font License), so
// that a stamp drawn in Poppins on screen is saved in Poppins.
#pragma once

#include <string_view>

namespace pdf_engine::text {

// The bytes of the built-in face `name` ("Poppins-Regular", "Poppins-Bold"); empty when there
// is none by that name.
std::string_view builtin_font(std::string_view name);

}  // namespace pdf_engine::text
