// Page images' PNG files: every filter and level gives back the exact RGBA pixels through a
// strict decoder (the image module's), with the header the pixels call for.
#include "pdf_engine/render/png_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_engine/error.h"
#include "util/image.h"

namespace render = pdf_engine::render;

namespace {

// A picture whose every byte depends on its place: a row or channel mix-up, a filter applied
// against the wrong neighbour, or a lost row shows. Alpha varies too.
util::Pixels pattern(int width, int height) {
  util::Pixels p{width, height, 4, std::string(static_cast<size_t>(width) * height * 4, '\0')};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* px = p.data.data() + (static_cast<size_t>(y) * width + x) * 4;
      px[0] = static_cast<char>(x * 7 + y);
      px[1] = static_cast<char>(y * 13 + x / 3);
      px[2] = static_cast<char>((x ^ y) * 5);
      px[3] = static_cast<char>(255 - (x + y) % 64);
    }
  }
  return p;
}

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

TEST(PngWriter, EveryFilterAndLevelGivesBackTheSamePixels) {
  struct Size {
    int width, height;
  };
  // One pixel; odd widths; a page-like width of many rows (more than one deflate step).
  for (const Size size : {Size{1, 1}, Size{3, 2}, Size{257, 5}, Size{612, 300}}) {
    const util::Pixels pixels = pattern(size.width, size.height);
    for (const auto filter : {render::PngRowFilter::None, render::PngRowFilter::Sub, render::PngRowFilter::Up}) {
      for (const int level : {0, 1, 9}) {
        for (const bool run_lengths : {false, true}) {
          SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " filter "
                                          << static_cast<int>(filter) << " level " << level
                                          << (run_lengths ? " rle" : ""));
          const std::string png = render::write_png(pixels, {level, filter, run_lengths});
          ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
          // IHDR first: 13 bytes, the size, 8 bits, colour type 6 (RGBA), no interlace.
          EXPECT_EQ(be32(png, 8), 13u);
          EXPECT_EQ(png.substr(12, 4), "IHDR");
          EXPECT_EQ(be32(png, 16), static_cast<uint32_t>(size.width));
          EXPECT_EQ(be32(png, 20), static_cast<uint32_t>(size.height));
          EXPECT_EQ(png.substr(24, 5), std::string("\x08\x06\x00\x00\x00", 5));
          // IEND last, empty.
          EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
          const util::Pixels back = util::decode_image(png);
          ASSERT_EQ(back.channels, 4);
          EXPECT_EQ(back.width, size.width);
          EXPECT_EQ(back.height, size.height);
          EXPECT_TRUE(back.data == pixels.data);
        }
      }
    }
  }
}

TEST(PngWriter, RefusesPixelsThatAreNotRgba) {
  const util::Pixels rgb{2, 2, 3, std::string(12, '\x7f')};
  const util::Pixels short_data{2, 2, 4, std::string(15, '\x7f')};
  const util::Pixels empty{0, 0, 4, {}};
  for (const util::Pixels& p : {rgb, short_data, empty}) {
    try {
      render::write_png(p);
      ADD_FAILURE() << "no error";
    } catch (const pdf_engine::EngineError& e) {
      EXPECT_STREQ(e.what(), "Failed to encode PNG: the pixels are not 8-bit RGBA");
    }
  }
}
