/*
 * Walks the stamps of one save in order and throws at the first that breaks a rule, so a normal
 * return means all of them passed. For each stamp the sides, position and rotation come first,
 * then the work its content asks for. The element and pixel totals live in check_stamps and go by
 * reference through check_content, so they add up across stamps rather than starting again for
 * each.
 */
#include "pdf_engine/annotate/stamp_checks.h"

#include <cmath>
#include <sstream>
#include <string>
#include <variant>

#include "pdf_engine/annotate/picture_size.h"
#include "pdf_engine/annotate/placeholders.h"
#include "pdf_engine/error.h"

namespace pdf_engine::annotate {
namespace {

// The classic locale keeps the decimal point a dot and adds no digit grouping, whatever the global
// locale is. Default stream precision applies: six significant digits, so 20000.123 reads 20000.1.
std::string number_text(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << v;
  return s.str();
}

[[noreturn]] void refuse(std::size_t n, const model::SaveStamp& s, const std::string& what) {
  throw EngineError("Invalid stamp: stamp " + std::to_string(n) + " (\"" + s.template_name +
                    "\") " + what);
}

void check_side(std::size_t n, const model::SaveStamp& s, double v, const char* adjective,
                const char* noun) {
  // The upper bound is inclusive: 14400 passes, while 0, a negative side, NaN and infinity are
  // refused.
  if (!(std::isfinite(v) && v > 0 && v <= kMaxStampSide)) {
    // The 14400 in this text is written out by hand and must change together with kMaxStampSide.
    refuse(n, s, std::string("must be more than 0 and at most 14400 points ") + adjective +
                     " (its " + noun + " is " + number_text(v) + ")");
  }
}

[[noreturn]] void too_much(const std::string& what) {
  throw EngineError("Too much to stamp: " + what);
}

std::string stamp_name(std::size_t n, const model::SaveStamp& s) {
  return "stamp " + std::to_string(n) + " (\"" + s.template_name + "\")";
}

// The texts of one stamp after placeholders, and the pixels of its pictures.
void check_content(std::size_t n, const model::SaveStamp& s, std::size_t& elements,
                   uint64_t& pixels) {
  // The count is checked before the loop over the fields, which bounds that loop.
  if (s.fields.size() > kMaxFieldsPerStamp) {
    too_much(stamp_name(n, s) + " has " + std::to_string(s.fields.size()) +
             " fields; at most " + std::to_string(kMaxFieldsPerStamp) + " are allowed");
  }
  // The lines of a stamp drawn without elements: its name and every "key: value".
  auto check_line = [&](std::size_t length) {
    if (length > kMaxTextBytes) {
      too_much(stamp_name(n, s) + " has a text longer than " + std::to_string(kMaxTextBytes) +
               " bytes");
    }
  };
  check_line(s.template_name.size());
  // The 2 counts the ": " between key and value: a 4-byte key with a 3-byte value makes a line of
  // 9 bytes.
  for (const auto& [k, v] : s.fields) check_line(k.size() + 2 + v.size());
  if (!s.elements) return;
  // Added before the elements are looked at, so a list that passes the limit is refused without
  // measuring its texts or pictures.
  elements += s.elements->size();
  if (elements > kMaxElementsPerSave) {
    too_much("the stamps have more than " + std::to_string(kMaxElementsPerSave) +
             " elements together");
  }
  for (const auto& element : *s.elements) {
    if (const auto* text = std::get_if<model::Text>(&element)) {
      check_line(filled_length(text->content, s.fields, s.template_name, kMaxTextBytes));
    } else if (const auto* image = std::get_if<model::Image>(&element)) {
      // A source whose size cannot be told adds nothing to the total and is not refused here.
      if (auto size = data_url_picture_size(image->src)) {
        pixels += size->pixels();
        if (pixels > kMaxImagePixelsPerSave) {
          too_much("the pictures of the stamps have more than " +
                   std::to_string(kMaxImagePixelsPerSave / 1'000'000) +
                   " million pixels together");
        }
      }
    }
  }
}

}  // namespace

void check_stamps(const std::vector<model::SaveStamp>& stamps) {
  if (stamps.size() > kMaxStampsPerSave) {
    too_much(std::to_string(stamps.size()) + " stamps; at most " +
             std::to_string(kMaxStampsPerSave) + " can be placed at once");
  }
  std::size_t elements = 0;
  uint64_t pixels = 0;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const auto& s = stamps[i];
    check_side(i + 1, s, s.width, "wide", "width");
    check_side(i + 1, s, s.height, "high", "height");
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
      refuse(i + 1, s, "has a position that is not a finite number");
    }
    if (s.rotation && !std::isfinite(*s.rotation)) {
      refuse(i + 1, s, "has a rotation that is not a finite number");
    }
    // Runs last for each stamp, so a bad side or position is reported ahead of excessive content
    // in the same stamp.
    check_content(i + 1, s, elements, pixels);
  }
}

}  // namespace pdf_engine::annotate
