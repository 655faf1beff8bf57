// The pixel size rule (single precision, truncation) and the limits checked before allocating.
#include "pdf_engine/render/pixel_size.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pdf_engine/error.h"

namespace render = pdf_engine::render;

namespace {

std::string refusal(float w, float h, double scale) {
  try {
    render::pixel_size(w, h, scale);
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(PixelSize, SinglePrecisionProductsTruncated) {
  struct Case {
    float w, h;
    double scale;
    render::PixelSize expected;
  };
  const Case cases[] = {
      {612, 792, 1, {612, 792}},
      {612, 792, 0.2, {122, 158}},
      {612, 792, 2, {1224, 1584}},
      {595.276f, 841.89f, 1, {595, 841}},
      {595.276f, 841.89f, 0.2, {119, 168}},
      {612, 792, 1.5, {918, 1188}},
      // In double precision 100 x 0.29 is 28.999999999999996 (28 pixels); in single precision
      // the product rounds to 29.
      {100, 100, 0.29, {29, 29}},
      {16384, 100, 1, {16384, 100}},
      {14142, 14142, 1, {14142, 14142}},  // 199,996,164 pixels: just under the limit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render::pixel_size(c.w, c.h, c.scale), c.expected) << c.w << " x " << c.h << " at " << c.scale;
  }
}

TEST(PixelSize, RefusedScales) {
  const std::string text = "Failed to render page: the scale must be a finite number greater than 0";
  for (double scale : {0.0, -0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(refusal(612, 792, scale), text) << scale;
    EXPECT_THROW(render::check_scale(scale), pdf_engine::EngineError) << scale;
  }
  EXPECT_NO_THROW(render::check_scale(1e-9));
}

TEST(PixelSize, RefusedSizes) {
  const std::string side = "Failed to render page: the image would be larger than 16384 pixels on a side";
  EXPECT_EQ(refusal(16385, 100, 1), side);
  EXPECT_EQ(refusal(100, 16385, 1), side);
  EXPECT_EQ(refusal(612, 792, 21), side);          // 12852 x 16632
  EXPECT_EQ(refusal(612, 792, 1e300), side);       // the float scale is infinite
  EXPECT_EQ(refusal(612, 792, 1e30), side);        // far beyond int
  EXPECT_EQ(refusal(14142, 14143, 1), "Failed to render page: the image would be larger than 200 megapixels");
  EXPECT_EQ(refusal(612, 792, 1e-3), "Failed to render page: the image would be empty (scale too small)");
  EXPECT_EQ(refusal(612, 792, 1e-300), "Failed to render page: the image would be empty (scale too small)");
  EXPECT_EQ(refusal(0, 792, 1), "Failed to render page: the image would be empty (scale too small)");
  // A size the library should never report, yet must not reach the conversion to int.
  EXPECT_EQ(refusal(-1e30f, 792, 1), "Failed to render page: the image would be empty (scale too small)");
  EXPECT_EQ(refusal(612, -5e9f, 1), "Failed to render page: the image would be empty (scale too small)");
}
