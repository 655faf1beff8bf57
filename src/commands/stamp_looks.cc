/*
 * Fills in the drawing of stamps that have none, by finding each one's template through its id and
 * drawing an adjusted copy of that template. The overload without a library loads the user's and
 * hands over to the other.
 */
#include "commands/stamp_looks.h"

#include <algorithm>

#include "commands/stamps.h"
#include "pdf_engine/annotate/color.h"
#include "pdf_engine/annotate/generated_look.h"

namespace commands::looks {

namespace model = pdf_engine::model;
namespace annotate = pdf_engine::annotate;

namespace {

bool has_elements(const model::SaveStamp& s) { return s.elements && !s.elements->empty(); }

}  // namespace

void complete_looks(std::vector<model::SaveStamp>& stamps,
                    const std::vector<model::StampTemplate>& library) {
  for (model::SaveStamp& s : stamps) {
    if (has_elements(s)) continue;
    const auto t = std::find_if(library.begin(), library.end(),
                                [&](const model::StampTemplate& t) { return t.id == s.template_id; });
    if (t == library.end()) continue;
    model::StampTemplate drawn = *t;
    drawn.name = s.template_name;
    // A colour that does not parse leaves the template's colour in the drawing but stays in the
    // stamp, since only a missing colour is filled in below.
    if (s.color && annotate::parse_hex_color(*s.color)) drawn.color = *s.color;
    drawn.width = s.width;
    drawn.height = s.height;
    s.elements = annotate::look_of(drawn);
    if (!s.color) s.color = t->color;
  }
}

void complete_looks(std::vector<model::SaveStamp>& stamps) {
  // An empty list also returns here, without reading the library files.
  if (std::all_of(stamps.begin(), stamps.end(), has_elements)) return;
  std::vector<model::StampTemplate> library;
  try {
    library = stamps::get_stamps();
  } catch (const std::exception&) {
    return;  // the stamps keep their plain boxes
  }
  complete_looks(stamps, library);
}

}  // namespace commands::looks
