// Glyph outlines as path operators: contours closed, within the glyph's box, for CFF (cubic)
// and TrueType (quadratic, raised to cubic) faces.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "pdf_engine/text/font_set.h"
#include "pdf_engine/text/glyph_outline.h"

namespace pdf_engine::text {
namespace {

// Checks glyph_outline, which turns a glyph into a string of path operators, with the letter o at
// origin (100, 50) and size 20 in two families. The same face object supplies the glyph id, the
// outline and the HarfBuzz extents, so the expected box and the path describe one glyph.
TEST(GlyphOutline, ContoursStandWithinTheGlyphsBox) {
  for (const char* family : {"Helvetica", "Poppins"}) {
    SCOPED_TRACE(family);
    FontSet set;
    const auto face = set.primary(family_spec(std::string(family)));
    const uint32_t o = face->glyph_for(U'o').value();
    const std::string path = glyph_outline(*face, o, 100, 50, 20);
    // "o": two closed contours, made of curves.
    EXPECT_EQ(std::count(path.begin(), path.end(), 'm'), 2) << path;
    EXPECT_EQ(std::count(path.begin(), path.end(), 'h'), 2) << path;
    EXPECT_GT(std::count(path.begin(), path.end(), 'c'), 4) << path;
    EXPECT_EQ(path.find("nan"), std::string::npos);

    hb_glyph_extents_t ext{};
    ASSERT_TRUE(hb_font_get_glyph_extents(face->font(), o, &ext));
    const double k = 20.0 / face->units_per_em();
    const double x0 = 100 + ext.x_bearing * k, x1 = x0 + ext.width * k;
    // HarfBuzz measures y upwards from the baseline: y_bearing is the top edge and height is
    // negative, so adding it to y1 gives the lower edge y0.
    const double y1 = 50 + ext.y_bearing * k, y0 = y1 + ext.height * k;
    std::istringstream ops(path);
    std::string word;
    std::vector<double> numbers;
    // Operands come before their operator, so numbers pile up until m, l or c takes them as x, y
    // pairs. For c the control points must lie in the box too.
    while (ops >> word) {
      if (word == "m" || word == "l" || word == "c") {
        ASSERT_EQ(numbers.size() % 2, 0u);
        for (size_t i = 0; i < numbers.size(); i += 2) {
          EXPECT_GE(numbers[i], x0 - 0.01);
          EXPECT_LE(numbers[i], x1 + 0.01);
          EXPECT_GE(numbers[i + 1], y0 - 0.01);
          EXPECT_LE(numbers[i + 1], y1 + 0.01);
        }
        numbers.clear();
      } else if (word != "h") {
        numbers.push_back(std::stod(word));
      }
    }
    // A space has no contours, so its outline is an empty string.
    EXPECT_EQ(glyph_outline(*face, face->glyph_for(U' ').value(), 0, 0, 20), "");
  }
}

}  // namespace
}  // namespace pdf_engine::text
