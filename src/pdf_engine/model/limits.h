// Limits on the work one save may ask for, far beyond any real stamp. They are checked while a
// stamps list is read (stamp_budget.h), so a hostile list is refused at the first stamp, element
// or field past a limit, and again on the stamps themselves before any work starts
// (annotate/stamp_checks.h), whatever their origin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pdf_engine/model/json.h"

namespace pdf_engine::model {

inline constexpr std::size_t kMaxStampsPerSave = 10'000;
inline constexpr std::size_t kMaxFieldsPerStamp = 1'000;
inline constexpr std::size_t kMaxElementsPerSave = 100'000;
inline constexpr std::size_t kMaxTextBytes = 10'000;  // one text after placeholders are filled
inline constexpr uint64_t kMaxImagePixelsPerSave = 64'000'000;  // all decoded pictures

// A stamps list that passes one of the limits; what() reads "Too much to stamp: ...".
class TooMuchToStamp : public JsonError {
 public:
  explicit TooMuchToStamp(const std::string& what) : JsonError("Too much to stamp: " + what) {}
};

}  // namespace pdf_engine::model
