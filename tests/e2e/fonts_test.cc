// The page draws the standard font names with the very files the PDF writer embeds: the app
// serves them, @font-face maps the names to them, and text measured on the page is as wide as
// the writer's shaped advances, so centring and right alignment agree to the point.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "pdf_engine/text/shaper.h"

namespace {

using e2e::Json;

TEST(Fonts, StandardNamesAreServedAndMeasureAsInThePdf) {
  e2e::App& app = e2e::shared_app();
  const Json served = app.eval(
      "const ok = await fetch('fonts/standard/Helvetica-Bold');"
      "const bytes = (await ok.arrayBuffer()).byteLength;"
      "const missing = await fetch('fonts/standard/Symbol');"
      "return [ok.status, bytes > 10000, missing.status]");
  EXPECT_EQ(served, (Json{200, true, 404}));

  struct Case {
    const char* name;
    const char* css;  // weight and style as the preview sets them
    const char* text;
  } cases[] = {
      {"Helvetica-Bold", "bold", "Łukasz Dvořák"},
      {"Times-Roman", "normal", "Дмитрий Иванов"},
      {"Courier", "normal", "Ελένη"},
      {"Poppins-Bold", "bold", "Draft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json width = app.eval(
        std::string("const name = ") + Json(c.name).dump() + ";" +
        "const stack = name.startsWith('Poppins') ? \"'Poppins'\" : name.startsWith('Times') ? "
        "\"'Vellumark Times'\" : name.startsWith('Courier') ? \"'Vellumark Courier'\" : "
        "\"'Vellumark Helvetica'\";" +
        "const font = " + Json(std::string(c.css) + " 100px ").dump() + " + stack;" +
        "await document.fonts.load(font);" +
        "if (!document.fonts.check(font)) return -1;" +
        "const ctx = document.createElement('canvas').getContext('2d');" +
        "ctx.font = font; ctx.fontKerning = 'none';" +
        "return ctx.measureText(" + Json(c.text).dump() + ").width");
    pdf_engine::text::FontSet fonts;
    const auto shaped =
        pdf_engine::text::shape_text(c.text, pdf_engine::text::family_spec(std::string(c.name)), fonts);
    ASSERT_TRUE(width.is_number()) << width;
    // The web view rounds each glyph's advance to a whole pixel (hinted metrics), so at 100
    // pixels the line may differ by up to half a pixel a glyph; a different face or fallback
    // would be off by many pixels.
    EXPECT_NEAR(width.get<double>(), shaped.advance * 100, 0.5 * shaped.glyphs.size());
  }
}

}  // namespace
