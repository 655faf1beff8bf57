#include "pdf_engine/annotate/stamp_checks.h"

#include <cmath>
#include <sstream>
#include <string>

#include "pdf_engine/error.h"

namespace pdf_engine::annotate {
namespace {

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
  if (!(std::isfinite(v) && v > 0 && v <= kMaxStampSide)) {
    refuse(n, s, std::string("must be more than 0 and at most 14400 points ") + adjective +
                     " (its " + noun + " is " + number_text(v) + ")");
  }
}

}  // namespace

void check_stamps(const std::vector<model::SaveStamp>& stamps) {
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
  }
}

}  // namespace pdf_engine::annotate
