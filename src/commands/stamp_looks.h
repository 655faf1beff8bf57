// A stamp that arrives without elements of its own is drawn as its template looks in the
// palette: the template's own elements, or the drawing generated for a template without any
// (annotate/generated_look.h), at the stamp's size, colour and name. Only a stamp whose
// template the library does not know keeps no elements (the writer then draws its plain box).
// Applied where stamps enter the core: the command table's arguments and `vellumark stamp`.
#pragma once

#include <vector>

#include "pdf_engine/model/stamp.h"

namespace commands::looks {

// With the given library (the palette's templates).
void complete_looks(std::vector<pdf_engine::model::SaveStamp>& stamps,
                    const std::vector<pdf_engine::model::StampTemplate>& library);

// With the user's library, read only when a stamp needs it; a library that cannot be read
// leaves the stamps as they are.
void complete_looks(std::vector<pdf_engine::model::SaveStamp>& stamps);

}  // namespace commands::looks
