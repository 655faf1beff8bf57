/*
 * Captures the X display's root window and measures contrast on the pixels. grab reports a failed
 * command as a gtest expectation, so it belongs inside a running test.
 */
#include "e2e/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "e2e/harness.h"

namespace e2e::screen {

fixtures::Raster grab(const std::filesystem::path& png) {
  std::filesystem::create_directories(png.parent_path());
  std::string out;
  int rc = run("import -display " + shared_display().name() + " -window root " + quote(png), &out);
  EXPECT_EQ(rc, 0) << out;
  auto ppm = png;
  ppm.replace_extension(".ppm");
  // The PNG stays; the PPM beside it exists only to be read back.
  rc = run("convert " + quote(png) + " -depth 8 " + quote("ppm:" + ppm.string()), &out);
  EXPECT_EQ(rc, 0) << out;
  fixtures::Raster img = fixtures::read_pnm(ppm);
  std::filesystem::remove(ppm);
  return img;
}

double luminance(const uint8_t* rgb) {
  const auto lin = [](uint8_t v) {
    const double c = v / 255.0;
    // Undoes the sRGB curve; bytes 0 to 10 fall on its linear part.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(rgb[0]) + 0.7152 * lin(rgb[1]) + 0.0722 * lin(rgb[2]);
}

double contrast(const fixtures::Raster& img, int x0, int y0, int x1, int y1) {
  x0 = std::clamp(x0, 0, img.width), x1 = std::clamp(x1, 0, img.width);
  y0 = std::clamp(y0, 0, img.height), y1 = std::clamp(y1, 0, img.height);
  // Starting inverted lets an empty rectangle show as hi < lo, giving 1; black with white gives
  // 1.05 / 0.05 = 21.
  double lo = 1, hi = 0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const double l = luminance(img.at(x, y));
      lo = std::min(lo, l), hi = std::max(hi, l);
    }
  }
  return hi < lo ? 1 : (hi + 0.05) / (lo + 0.05);
}

}  // namespace e2e::screen
