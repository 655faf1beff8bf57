// The application icon compiled into the executable: the committed 128x128 PNG, decodable
// without a display, drawn in the accent colour on a transparent-cornered tile.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "shell/app_icon.h"

namespace shell {
namespace {

TEST(AppIcon, EmbedsTheBundle128PngByteForByte) {
  std::ifstream in(VM_SOURCE_DIR "/icons/128x128.png", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
  const auto embedded = app_icon_png();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::vector<unsigned char>(embedded.begin(), embedded.end()), file);
}

TEST(AppIcon, DecodesOnceTo128SquareWithAlphaInTheAccentColour) {
  GdkPixbuf* icon = app_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(app_icon(), icon);  // one shared pixbuf for the window and the About dialog
  ASSERT_EQ(gdk_pixbuf_get_width(icon), 128);
  ASSERT_EQ(gdk_pixbuf_get_height(icon), 128);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  ASSERT_EQ(gdk_pixbuf_get_n_channels(icon), 4);
  ASSERT_EQ(gdk_pixbuf_get_bits_per_sample(icon), 8);

  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  auto at = [&](int x, int y) { return pixels + y * stride + x * 4; };
  // The rounded tile leaves the corners clear and fills the middle.
  EXPECT_EQ(at(0, 0)[3], 0);
  EXPECT_EQ(at(127, 127)[3], 0);
  EXPECT_EQ(at(64, 20)[3], 255);
  // The stamp mark is solid #2f7eda.
  int accent = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const guchar* p = at(x, y);
      if (p[0] == 0x2f && p[1] == 0x7e && p[2] == 0xda && p[3] == 255) ++accent;
    }
  }
  EXPECT_GT(accent, 400);
}

}  // namespace
}  // namespace shell
