// The appearance of a stamp without elements of its own: a white box with a coloured border,
// the template name and the filled-in fields.
#pragma once

#include <string_view>

#include <qpdf/QPDFObjGen.hh>

#include "pdf_engine/annotate/color.h"
#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

class QPDF;

namespace pdf_engine::annotate {
class StampFonts;
}

namespace pdf_engine::annotate {

// The border colour of a template without a usable colour of its own, by template id:
// paid, void, copy, draft, final, approved, received, for_review, cfo_approved,
// confidential; any other id 0.5 0.3 0.8.
Color fallback_color(std::string_view template_id);

// Builds the fallback form (W × H = the stamp's width and height; sizes and offsets with two
// decimals, colours with three) and adds it to `doc` after its Helvetica-Bold font (F1):
//   q, the stamp's rotation about (W/2, H/2), "1 1 1 rg", border "r g b RG", "2 w",
//   "0 0 W H re", "B", "BT", text colour 0.6 × border,
//   name only:   "/F1 22 Tf", ((W − t)/2) ((H − 22)/2) Td with t the name's width, (name) Tj;
//   with fields: "/F1 14 Tf", "8 <H − 20> Td", (name) Tj, "/F1 9 Tf", then per field with a
//                non-empty value "0 -14 Td" and (key: value) Tj, in key order;
//   ET, Q.
// The border colour is the stamp's `color` when it parses, else fallback_color. The /BBox is
// stamp_bbox, as for element appearances.
// When the name or a field line has a character WinAnsi lacks, the same layout is drawn with
// shaped text in embedded fonts (Helvetica-Bold's twin and its fallbacks, shaped_text.h): each
// line its own text object at the same baseline, the name centred by its shaped width; F1 stays
// in the resources. Embedded fonts are shared through `fonts` (written by its finish()); without
// one, the stamp's own are written before the form.
QPDFObjGen build_fallback_appearance(const model::SaveStamp& stamp, QPDF& doc,
                                     Notices* notices = nullptr, StampFonts* fonts = nullptr);

}  // namespace pdf_engine::annotate
