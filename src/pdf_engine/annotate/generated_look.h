// The drawing of a template that has none of its own, and the size it is placed at: one rule for
// the command line, the batch, the window's save and the interface's preview (the interface has
// the same rule in ui/src/preview/defaults.ts; tests/shared_cases/generated_looks.json and
// default_sizes.json hold both to it).
//
// The look follows the default library's: a see-through tint of the colour (35 % opaque) under a
// border in the colour; the name centred in bold, or the name as a title over one line per field
// ("Label: {{key}}", filled in when drawn).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/model/stamp.h"

namespace pdf_engine::annotate {

inline constexpr double kDefaultStampWidth = 200;
inline constexpr const char* kDefaultStampColor = "#5533cc";

// 40 without fields, else 36 + 18 per field + 10.
double default_stamp_height(std::size_t field_count);

// Each channel multiplied by k / moved towards 255 by the fraction k, halves rounded upwards.
// Anything that is not a colour ("#" and six hex digits) comes back unchanged.
std::string darken_color(std::string_view color, double k);
std::string lighten_color(std::string_view color, double k);

// The width and height a template is drawn and placed at: its own, else 200 and
// default_stamp_height (a 0 counts as none).
struct Size {
  double width = 0, height = 0;
};
Size placement_size(const model::StampTemplate& t);

// The generated drawing (for a template with elements of its own, the same generated drawing:
// callers use the template's own elements then).
std::vector<model::StampElement> generated_elements(const model::StampTemplate& t);

// The template's own elements when it has any, else the generated ones.
std::vector<model::StampElement> look_of(const model::StampTemplate& t);

}  // namespace pdf_engine::annotate
