// Placement in the page as it is shown (turned by /Rotate, cut to the crop box) mapped back
// into default user space.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/page_frame.h"

namespace pdf_engine::annotate {
namespace {

QPDFObjectHandle page(const std::string& text) { return QPDFObjectHandle::parse(text); }

TEST(PageFrame, ReadsTheShownBoxAndTheTurn) {
  struct Case {
    const char* page;
    double x0, y0, w, h;
    int rotate;
  } cases[] = {
      {"<< /MediaBox [0 0 612 792] >>", 0, 0, 612, 792, 0},
      {"<< /MediaBox [0 0 612 792] /CropBox [50 100 550 700] /Rotate 90 >>", 50, 100, 500, 600, 90},
      {"<< /MediaBox [612 792 0 0] /Rotate -90 >>", 0, 0, 612, 792, 270},
      {"<< /MediaBox [0 0 612 792] /Rotate 450 >>", 0, 0, 612, 792, 90},
      {"<< /MediaBox [0 0 612 792] /Rotate 45 >>", 0, 0, 612, 792, 0},
      {"<< /MediaBox [0 0 612 792] /Rotate 90.0 >>", 0, 0, 612, 792, 90},
      {"<< /MediaBox [0 0 612 792] /Rotate -180.0 >>", 0, 0, 612, 792, 180},
      // As the renderer reads it: a real by its integer part, saturated at 32 bits.
      {"<< /MediaBox [0 0 612 792] /Rotate 90.5 >>", 0, 0, 612, 792, 90},
      {"<< /MediaBox [0 0 612 792] /Rotate 135 >>", 0, 0, 612, 792, 90},
      {"<< /MediaBox [0 0 612 792] /Rotate 9000000000000000000000.0 >>", 0, 0, 612, 792, 90},
      {"<< /MediaBox [0 0 612 792] /CropBox [-10 -10 300 900] >>", 0, 0, 300, 792, 0},
      {"<< /MediaBox [0 0 612 792] /CropBox [700 800 900 900] >>", 0, 0, 612, 792, 0},
      {"<< /Parent << /MediaBox [0 0 100 200] /Rotate 180 >> >>", 0, 0, 100, 200, 180},
      {"<< /MediaBox [0 0 (a) 5] >>", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const PageFrame f = page_frame(page(c.page));
    EXPECT_EQ(f.x0, c.x0) << c.page;
    EXPECT_EQ(f.y0, c.y0) << c.page;
    EXPECT_EQ(f.width, c.w) << c.page;
    EXPECT_EQ(f.height, c.h) << c.page;
    EXPECT_EQ(f.rotate, c.rotate) << c.page;
  }
}

TEST(PageFrame, MapsTheDisplayedBoxIntoUserSpace) {
  // Crop box 50 100 .. 550 700 (500 × 600). Shown turned by 90 it is 600 wide and 500 high.
  struct Case {
    int rotate;
    Box user;
  } cases[] = {
      {0, {150, 200, 350, 280}},  // unturned: shifted by the crop box origin
      {90, {550 - 180, 100 + 100, 550 - 100, 100 + 300}},
      {180, {550 - 300, 700 - 180, 550 - 100, 700 - 100}},
      {270, {50 + 100, 700 - 300, 50 + 180, 700 - 100}},
  };
  for (const auto& c : cases) {
    const PageFrame f{50, 100, 500, 600, c.rotate};
    // The stamp: x 100, y 100, 200 × 80 in the shown page.
    EXPECT_EQ(displayed_to_user(f, {100, 100, 300, 180}), c.user) << c.rotate;
  }
  // The default frame changes nothing.
  EXPECT_EQ(displayed_to_user(PageFrame{0, 0, 612, 792, 0}, {100, 700, 300, 780}),
            (Box{100, 700, 300, 780}));
}

TEST(PageFrame, TurnsTheFormAgainstThePage) {
  EXPECT_FALSE(form_matrix(PageFrame{0, 0, 1, 1, 0}));
  EXPECT_EQ(*form_matrix(PageFrame{0, 0, 1, 1, 90}), (std::array<double, 6>{0, 1, -1, 0, 0, 0}));
  EXPECT_EQ(*form_matrix(PageFrame{0, 0, 1, 1, 180}), (std::array<double, 6>{-1, 0, 0, -1, 0, 0}));
  EXPECT_EQ(*form_matrix(PageFrame{0, 0, 1, 1, 270}), (std::array<double, 6>{0, -1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace pdf_engine::annotate
