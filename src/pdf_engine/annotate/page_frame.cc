#include "pdf_engine/annotate/page_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pdf_engine::annotate {
namespace {

// The page's own entry, else the nearest ancestor's (page-tree inheritance), else null.
QPDFObjectHandle inherited(QPDFObjectHandle node, const char* key) {
  for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
    auto v = node.getKey(key);
    if (!v.isNull()) return v;
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

std::optional<std::array<double, 4>> read_box(QPDFObjectHandle v) {
  if (!v.isArray() || v.getArrayNItems() != 4) return std::nullopt;
  std::array<double, 4> b;
  for (int i = 0; i < 4; ++i) {
    auto item = v.getArrayItem(i);
    if (!item.isNumber()) return std::nullopt;
    b[i] = item.getNumericValue();
    if (!std::isfinite(b[i])) return std::nullopt;
  }
  return std::array<double, 4>{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
                               std::max(b[1], b[3])};
}

}  // namespace

int shown_rotation(QPDFObjectHandle rotate) {
  // The page renderer reads the number as a 32-bit integer (a real is rounded toward zero,
  // after being read in single precision, and saturates; an integer beyond 32 bits wraps
  // like an unsigned one or counts as 0), keeps whole quarter turns of it, and takes those
  // modulo 4: 135 shows as 90, -90 as 270, 45 as 0.
  int32_t value = 0;
  if (rotate.isInteger()) {
    const long long v = rotate.getIntValue();
    if (v >= INT32_MIN && v <= INT32_MAX) {
      value = static_cast<int32_t>(v);
    } else if (v > INT32_MAX && v <= static_cast<long long>(UINT32_MAX)) {
      value = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
  } else if (rotate.isReal()) {
    const float v = static_cast<float>(rotate.getNumericValue());
    if (std::isnan(v)) {
      value = 0;
    } else if (v >= 2147483647.0f) {
      value = INT32_MAX;
    } else if (v <= -2147483648.0f) {
      value = INT32_MIN;
    } else {
      value = static_cast<int32_t>(v);
    }
  }
  int quarter = (value / 90) % 4;
  if (quarter < 0) quarter += 4;
  return quarter * 90;
}

PageFrame page_frame(QPDFObjectHandle page) {
  PageFrame f;
  // What viewers show: the crop box cut to the media box; the media box without a crop box.
  auto box = read_box(inherited(page, "/CropBox"));
  const auto media = read_box(inherited(page, "/MediaBox"));
  if (box && media) {
    std::array<double, 4> cut{std::max((*box)[0], (*media)[0]), std::max((*box)[1], (*media)[1]),
                              std::min((*box)[2], (*media)[2]), std::min((*box)[3], (*media)[3])};
    box = (cut[0] < cut[2] && cut[1] < cut[3]) ? cut : *media;
  }
  if (!box) box = media;
  if (box) {
    f.x0 = (*box)[0];
    f.y0 = (*box)[1];
    f.width = (*box)[2] - (*box)[0];
    f.height = (*box)[3] - (*box)[1];
  }
  f.rotate = shown_rotation(inherited(page, "/Rotate"));
  return f;
}

namespace {

// One displayed point (u, v) in user space.
std::pair<double, double> to_user(const PageFrame& f, double u, double v) {
  switch (f.rotate) {
    case 90: return {f.x0 + f.width - v, f.y0 + u};
    case 180: return {f.x0 + f.width - u, f.y0 + f.height - v};
    case 270: return {f.x0 + v, f.y0 + f.height - u};
    default: return {f.x0 + u, f.y0 + v};
  }
}

}  // namespace

Box displayed_to_user(const PageFrame& frame, const Box& d) {
  auto [ax, ay] = to_user(frame, d.x0, d.y0);
  auto [bx, by] = to_user(frame, d.x1, d.y1);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

std::optional<std::array<double, 6>> form_matrix(const PageFrame& frame) {
  switch (frame.rotate) {
    case 90: return std::array<double, 6>{0, 1, -1, 0, 0, 0};
    case 180: return std::array<double, 6>{-1, 0, 0, -1, 0, 0};
    case 270: return std::array<double, 6>{0, -1, 1, 0, 0, 0};
    default: return std::nullopt;
  }
}

}  // namespace pdf_engine::annotate
