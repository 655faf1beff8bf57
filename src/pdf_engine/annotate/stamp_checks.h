// Refusal of stamps that cannot be placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf_engine/model/limits.h"
#include "pdf_engine/model/stamp.h"

namespace pdf_engine::annotate {

// Largest stamp side in points (200 inches; also the largest page side the PDF standard
// allows), so a stamp can never make a page's annotation absurd or non-finite.
inline constexpr double kMaxStampSide = 14400;

// Limits on the work one save may ask for (model/limits.h).
using model::kMaxElementsPerSave;
using model::kMaxFieldsPerStamp;
using model::kMaxImagePixelsPerSave;
using model::kMaxStampsPerSave;
using model::kMaxTextBytes;

// Throws EngineError("Invalid stamp: ...") naming the first stamp (counted from 1, with its
// template name) whose width or height is not in (0, 14400] points, or whose x, y or rotation
// is not a finite number; and EngineError("Too much to stamp: ...") when the stamps pass one
// of the limits above (the text names the limit and, where it is one stamp's, the stamp).
void check_stamps(const std::vector<model::SaveStamp>& stamps);

}  // namespace pdf_engine::annotate
