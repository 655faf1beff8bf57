#include "pdf_engine/annotate/page_frame.h"

#include <algorithm>
#include <cmath>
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
  // Written as an integer, or as a real with an integral value (90.0), which viewers and the
  // page renderer read as the same turn.
  auto rotate = inherited(page, "/Rotate");
  std::optional<long long> turn;
  if (rotate.isInteger()) {
    turn = rotate.getIntValue();
  } else if (rotate.isReal()) {
    const double v = rotate.getNumericValue();
    if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) <= 1e9) {
      turn = static_cast<long long>(v);
    }
  }
  if (turn) {
    long long r = *turn % 360;
    if (r < 0) r += 360;
    if (r % 90 == 0) f.rotate = static_cast<int>(r);
  }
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
