// Picture decoding, fitting and PNG encoding. Pictures are checked by decoding them again;
// foreign formats (JPEG, GIF, WebP) are made with libvips directly so the fixtures stay tiny
// and independent of the code under test.
#include "util/image.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "fixtures/picture_fixtures.h"

namespace util {
namespace {

using fixtures::png_header_only;
using fixtures::save_with_vips;
using fixtures::solid;
using Saver = fixtures::VipsSaver;

// The PNG colour type byte of the IHDR chunk: 0 grey, 2 RGB, 4 grey+alpha, 6 RGBA.
int png_colour_type(const std::string& png) { return static_cast<unsigned char>(png.at(25)); }

// A 7x5 picture has unequal sides, so swapping width and height would show. Pixels of one to four
// bytes must each keep their own colour type, so grey may not be widened to RGB on the way.
TEST(ImageTest, PngRoundTripKeepsColourTypeAndPixels) {
  struct Case {
    std::string pixel;
    int colour_type;
  };
  const Case cases[] = {
      {std::string("\x80", 1), 0},
      {std::string("\x80\x40", 2), 4},
      {std::string("\x10\x20\x30", 3), 2},
      {std::string("\x10\x20\x30\x90", 4), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel.size());
    Pixels in = solid(7, 5, c.pixel);
    in.data[0] = '\xFF';  // one odd pixel, so row order and placement are checked too
    const std::string png = encode_png(in);
    ASSERT_EQ(png.substr(1, 3), "PNG");
    // Offset 25 is 8 signature bytes, 4 of chunk length, 4 of chunk type, 4 of width, 4 of height
    // and 1 of bit depth.
    EXPECT_EQ(png_colour_type(png), c.colour_type);
    const Pixels out = decode_image(png);
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 5);
    EXPECT_EQ(out.channels, in.channels);
    EXPECT_EQ(out.data, in.data);
  }
}

TEST(ImageTest, RgbDecodingExpandsGreyAndSplitsAlpha) {
  // Two pixels of grey 0x50 become six RGB bytes, each grey value repeated three times, while the
  // two 0xA0 bytes move to a plane of their own.
  const RgbImage grey_alpha = decode_image_rgb(encode_png(solid(2, 1, std::string("\x50\xA0", 2))));
  EXPECT_EQ(grey_alpha.rgb, std::string("\x50\x50\x50\x50\x50\x50", 6));
  ASSERT_TRUE(grey_alpha.alpha.has_value());
  EXPECT_EQ(*grey_alpha.alpha, std::string("\xA0\xA0", 2));

  const RgbImage rgba = decode_image_rgb(encode_png(solid(1, 2, "\x01\x02\x03\x04")));
  EXPECT_EQ(rgba.width, 1);
  EXPECT_EQ(rgba.height, 2);
  EXPECT_EQ(rgba.rgb, "\x01\x02\x03\x01\x02\x03");
  EXPECT_EQ(*rgba.alpha, "\x04\x04");

  const RgbImage rgb = decode_image_rgb(encode_png(solid(3, 3, "\x0A\x0B\x0C")));
  EXPECT_EQ(rgb.rgb.size(), 27u);
  // A source without alpha yields no plane at all, not one filled with 0xFF.
  EXPECT_FALSE(rgb.alpha.has_value());
}

TEST(ImageTest, FitWithinScalesDownKeepingAspectAndColour) {
  struct Case {
    int w, h, want_w, want_h;
  };
  // The smaller of 200/w and 200/h sets the scale: 333x222 gives 200 wide and 222*200/333 = 133.3,
  // so 133 high. 150x80 already fits and is not enlarged; 1000x3 would be 0.6 high and must still
  // keep one row.
  const Case cases[] = {
      {400, 100, 200, 50}, {100, 400, 50, 200}, {150, 80, 150, 80},
      {200, 200, 200, 200}, {1000, 3, 200, 1},  {333, 222, 200, 133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Pixels out = fit_within(solid(c.w, c.h, "\x20\x90\xE0\xFF"), 200, 200);
    EXPECT_EQ(out.width, c.want_w);
    EXPECT_EQ(out.height, c.want_h);
    EXPECT_EQ(out.channels, 4);
    // Fatal on purpose: with fewer than four bytes, size() - 4 below would wrap around and substr
    // would throw.
    ASSERT_EQ(out.data.size(), static_cast<size_t>(c.want_w) * c.want_h * 4);
    // A flat colour stays that colour through the filter (no ringing, no rounding drift).
    EXPECT_EQ(out.data.substr(0, 4), "\x20\x90\xE0\xFF");
    EXPECT_EQ(out.data.substr(out.data.size() - 4), "\x20\x90\xE0\xFF");
  }
}

TEST(ImageTest, FitWithinDoesNotBleedTransparentColourIntoOpaquePixels) {
  // Left half transparent "black", right half opaque white: after halving, every pixel that
  // is not fully transparent must still be white.
  Pixels in = solid(400, 4, std::string("\0\0\0\0", 4));
  for (int y = 0; y < 4; ++y) {
    // Each pixel takes four bytes, so row y, column x starts at (y * 400 + x) * 4; replacing four
    // bytes with four keeps the buffer length.
    for (int x = 200; x < 400; ++x) in.data.replace((y * 400 + x) * 4, 4, "\xFF\xFF\xFF\xFF");
  }
  const Pixels out = fit_within(in, 200, 200);
  ASSERT_EQ(out.width, 200);
  for (int x = 0; x < 200; ++x) {
    const auto* px = reinterpret_cast<const unsigned char*>(&out.data[x * 4]);
    // Averaging colour without regard to alpha would turn an even mix of the two halves into about
    // 128, far below the 240 demanded. Nearly transparent pixels are exempt because their colour
    // hardly shows.
    if (px[3] > 8) {
      EXPECT_GE(px[0], 240) << "x=" << x;
    }
  }
}

TEST(ImageTest, RecognisesFormatsByContent) {
  const Pixels rgb = solid(40, 30, "\xC8\x32\x32");
  struct Case {
    const char* what;
    Saver saver;
    int tolerance;
  };
  // The decoder gets only the bytes, never the format name. Lossy coding may shift colours, so a
  // tolerance of 12 lets red 0xC8 (200) come back as 188 to 212.
  const Case cases[] = {{"jpeg", &vips_jpegsave_buffer, 12},
                        {"gif", &vips_gifsave_buffer, 12},
                        {"webp", &vips_webpsave_buffer, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = save_with_vips(rgb, c.saver);
    if (bytes.empty()) {
      ADD_FAILURE() << "libvips could not write the fixture";
      // A fixture that cannot be written fails the test but does not stop the other formats from
      // being tried.
      continue;
    }
    const RgbImage out = decode_image_rgb(bytes);
    EXPECT_EQ(out.width, 40);
    EXPECT_EQ(out.height, 30);
    // Samples row 15, column 20, near the centre: byte (15 * 40 + 20) * 3 = 1860 of 3600.
    const auto* px = reinterpret_cast<const unsigned char*>(out.rgb.data() + (15 * 40 + 20) * 3);
    EXPECT_NEAR(px[0], 0xC8, c.tolerance);
    EXPECT_NEAR(px[1], 0x32, c.tolerance);
    EXPECT_NEAR(px[2], 0x32, c.tolerance);
  }
}

TEST(ImageTest, RefusesBadInputQuietly) {
  const std::string valid = encode_png(solid(50, 50, "\x01\x02\x03"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The bmp header needs its explicit length of 18, since a plain literal would end at the first
  // NUL. The truncated files keep their signatures, so they fail later than the unrecognised ones.
  const Case cases[] = {
      {"empty", ""},
      {"text", "hello, this is not a picture"},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
      {"bmp", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18)},
      {"truncated png", valid.substr(0, valid.size() / 2)},
      {"truncated jpeg", save_with_vips(solid(64, 64, "\x10\x80\x10"), &vips_jpegsave_buffer).substr(0, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // Non-fatal, so the capture is always ended below; googletest allows only one stderr capture
    // at a time.
    EXPECT_THROW(decode_image(c.bytes), ImageError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(ImageTest, RefusesHugePicturesFromTheHeader) {
  const auto start = std::chrono::steady_clock::now();
  // 50001x1000 is 50,001,000 pixels, just 1000 over the limit.
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{100000, 100000}, {50001, 1000}}) {
    try {
      decode_image(png_header_only(w, h));
      ADD_FAILURE() << "a " << w << "x" << h << " picture was accepted";
    } catch (const ImageError& e) {
      // Other decoding errors are ImageErrors too, so the message proves that the size was the
      // reason.
      EXPECT_NE(std::string(e.what()).find("50 megapixels"), std::string::npos) << e.what();
    }
  }
  // Refused from the header: no time is spent decoding billions of pixels.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace util
