// What a viewer shows: each element kind, rendered by poppler, appears upright in the part of
// the page where the stamp was placed, on a plain page and on a turned page with an offset
// crop box.
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::annotate {
namespace {

using namespace model;

// A 4 × 2 PNG: left half opaque red, right half fully transparent black.
std::string half_transparent_png() {
  std::string px;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) px += x < 2 ? std::string("\xff\x00\x00\xff", 4) : std::string(4, '\0');
  }
  return util::encode_png(util::Pixels{4, 2, 4, px});
}

struct Case {
  const char* kind;
  StampElement element;
  // Where the ink must be, in element coordinates inside the top-left quarter (0..100, 0..40)
  // of the 200 × 80 stamp; the other quarters stay blank.
  double x0, y0, x1, y1;
};

std::vector<Case> cases() {
  return {
      {"rect", Rect{5, 5, 90, 30, "#ff0000", {}, {}, {}, {}, {}}, 10, 10, 90, 30},
      {"ellipse", Ellipse{50, 20, 40, 15, "#00aa00", {}, {}, {}, {}}, 30, 12, 70, 28},
      {"line", Line{5, 20, 95, 20, "#0000ff", 6, {}, {}}, 10, 18, 90, 22},
      {"path", Path{"M 5 5 L 95 5 L 50 35 Z", "#000000", {}, {}, {}, {}}, 30, 6, 70, 12},
      {"text", Text{5, 5, "WWW", 24, "Helvetica-Bold", "#000000", {}, {}, {}}, 8, 8, 60, 20},
      {"image", Image{5, 5, 90, 30, "data:image/png;base64," + util::base64_encode(half_transparent_png()), {}, {}},
       8, 8, 46, 32},
  };
}

struct Layout {
  const char* name;
  fixtures::PageSpec page;
  int shown_width, shown_height;  // the page as shown, in points
};

TEST(Rendering, EachElementKindShowsUprightWhereItWasPlaced) {
  fixtures::PageSpec plain;
  fixtures::PageSpec turned;
  turned.crop_box = "[50 100 550 700]";
  turned.rotate = 90;
  const Layout layouts[] = {{"plain page", plain, 612, 792}, {"turned page", turned, 600, 500}};

  for (const auto& layout : layouts) {
    for (const auto& c : cases()) {
      fixtures::TempDir dir;
      fixtures::write_pdf(dir / "in.pdf", {layout.page});
      SaveStamp s;
      s.template_id = "t";
      s.template_name = c.kind;
      s.x = 100;
      s.y = 100;
      s.width = 200;
      s.height = 80;
      s.elements = std::vector<StampElement>{c.element};
      write_annotations(dir / "in.pdf", dir / "out.pdf", {s});
      const auto r = fixtures::render(dir / "out.pdf");
      ASSERT_EQ(r.width, layout.shown_width) << layout.name;
      ASSERT_EQ(r.height, layout.shown_height) << layout.name;

      // Stamp box in pixels: left 100, top row = shown height - (y + height).
      const int left = 100, top = layout.shown_height - 180;
      auto px = [&](double ex, double ey) { return std::pair<int, int>{left + int(ex), top + int(ey)}; };
      auto [ix0, iy0] = px(c.x0, c.y0);
      auto [ix1, iy1] = px(c.x1, c.y1);
      const long area = long(ix1 - ix0) * (iy1 - iy0);
      EXPECT_GT(r.ink(ix0, iy0, ix1, iy1), area / 2) << c.kind << " on the " << layout.name;
      // Blank: the other three quarters of the stamp, and everything around it.
      EXPECT_EQ(r.ink(left + 102, top, left + 200, top + 80), 0) << c.kind << " on the " << layout.name;
      EXPECT_EQ(r.ink(left, top + 42, left + 100, top + 80), 0) << c.kind << " on the " << layout.name;
      const long all = r.ink(0, 0, r.width, r.height);
      EXPECT_EQ(r.ink(left - 1, top - 1, left + 201, top + 81), all) << c.kind << " on the " << layout.name;
      if (std::string(c.kind) == "image") {
        // The transparent half stays white rather than black.
        EXPECT_EQ(r.ink(left + 54, top + 6, left + 94, top + 34), 0) << layout.name;
      }
    }
  }
}

TEST(Rendering, FallbackStampShowsItsBorderAndName) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Geprüft";
  s.x = 300;
  s.y = 500;
  s.width = 200;
  s.height = 60;
  write_annotations(dir / "in.pdf", dir / "out.pdf", {s});
  const auto r = fixtures::render(dir / "out.pdf");
  const int top = 792 - 560;
  EXPECT_GT(r.ink(300, top, 500, top + 3), 150);            // top border
  EXPECT_GT(r.ink(340, top + 15, 460, top + 45), 200);      // the name
  EXPECT_EQ(r.ink(0, 0, r.width, r.height), r.ink(298, top - 2, 502, top + 62));
}

}  // namespace
}  // namespace pdf_engine::annotate
