// The page draws the standard font names with the very files the PDF writer embeds: the app
// serves them, @font-face maps the names to them, and text measured on the page is as wide as
// the writer's shaped advances, so centring and right alignment agree to the point.
#include <gtest/gtest.h>

#include <iostream>

#include "e2e/harness.h"
#include "pdf_engine/text/builtin_fonts.h"
#include "pdf_engine/text/shaper.h"

namespace {

using e2e::Json;

// `width`, measured on the page at 1000 px, against the PDF writer's shaped advance of `text`
// in the standard font `name`. At 1000 pixels the advances are whole pixels (most faces have
// 1000 units to the em), so the page and the PDF agree within a pixel: a thousandth of the
// size, far below a point.
void expect_width_as_shaped(const char* name, const char* text, const Json& width) {
  pdf_engine::text::FontSet fonts;
  const auto shaped = pdf_engine::text::shape_text(text, pdf_engine::text::family_spec(std::string(name)), fonts);
  ASSERT_TRUE(width.is_number()) << width;
  std::cout << "[fonts] " << name << " " << text << ": page " << width.get<double>() << ", PDF "
            << shaped.advance * 1000 << " (1000 px)\n";
  EXPECT_NEAR(width.get<double>(), shaped.advance * 1000, 1.0);
}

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
      {"Poppins", "normal", "AVATAR To Wavy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json width = app.eval(
        std::string("const name = ") + Json(c.name).dump() + ";" +
        "const stack = name.startsWith('Poppins') ? \"'Vellumark Poppins'\" : name.startsWith('Times') ? "
        "\"'Vellumark Times'\" : name.startsWith('Courier') ? \"'Vellumark Courier'\" : "
        "\"'Vellumark Helvetica'\";" +
        "const font = " + Json(std::string(c.css) + " 1000px ").dump() + " + stack;" +
        "await document.fonts.load(font);" +
        "if (!document.fonts.check(font)) return -1;" +
        "const ctx = document.createElement('canvas').getContext('2d');" +
        "ctx.font = font; ctx.fontKerning = 'none';" +
        "return ctx.measureText(" + Json(c.text).dump() + ").width");
    ASSERT_NO_FATAL_FAILURE(expect_width_as_shaped(c.name, c.text, width));
  }
}

// Stamp text in Poppins is drawn with the very files the PDF embeds (built into the program).
TEST(Fonts, PoppinsOnThePageIsThePoppinsThePdfEmbeds) {
  e2e::App& app = e2e::shared_app();
  // FNV-1a over the bytes, on the page and here.
  auto fnv = [](std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
  };
  for (const char* name : {"Poppins-Regular", "Poppins-Bold"}) {
    SCOPED_TRACE(name);
    const std::string_view built_in = pdf_engine::text::builtin_font(name);
    ASSERT_GT(built_in.size(), 10000u);
    const Json page = app.eval(
        std::string("const b = new Uint8Array(await (await fetch('fonts/") + name + ".ttf')).arrayBuffer());"
        "let h = 2166136261; for (const c of b) h = Math.imul(h ^ c, 16777619) >>> 0;"
        "return [b.length, h]");
    EXPECT_EQ(page, (Json{built_in.size(), fnv(built_in)}));
  }
}

// Characters the standard faces lack are drawn with the faces the PDF writer falls back on,
// served by the app: the face the writer picks for the script's character in the name's design,
// weight and slant, as a file of its own, set without kerning or ligatures, and never slanted or
// emboldened by the page where the writer's face is upright or regular.
TEST(Fonts, FallbackFacesAreServedAndMeasureAsInThePdf) {
  e2e::App& app = e2e::shared_app();
  const Json served = app.eval(
      "const status = async (url) => (await fetch(url)).status;"
      "const ok = await fetch('fonts/fallback/Times-BoldItalic/5e9');"
      "const bytes = (await ok.arrayBuffer()).byteLength;"
      "return [ok.status, bytes > 10000, await status('fonts/fallback/Symbol/5e9'),"
      "  await status('fonts/fallback/Helvetica/zz'), await status('fonts/fallback/Helvetica/10fffd')]");
  EXPECT_EQ(served, (Json{200, true, 404, 404, 404}));

  struct Case {
    const char* name;
    const char* css;     // weight and style as the preview sets them
    const char* family;  // the primary face's and the fallback's families
    const char* text;
  } cases[] = {
      {"Helvetica-Oblique", "italic", "'Vellumark Helvetica', 'Vellumark Sans Hebrew'", "שלום עליכם"},
      {"Helvetica-BoldOblique", "italic bold", "'Vellumark Helvetica', 'Vellumark Sans Arabic'", "محمد علي"},
      {"Times-Bold", "bold", "'Vellumark Times', 'Vellumark Serif Thai'", "สมชาย ใจดี"},
      {"Times-Roman", "normal", "'Vellumark Times', 'Vellumark Serif Devanagari'", "अनुराग शर्मा"},
      {"Courier", "normal", "'Vellumark Courier', 'Vellumark Mono CJK'", "王小明 김민준"},
      {"Times-Italic", "italic", "'Vellumark Times', 'Vellumark Serif Armenian'", "Արամ Խաչատրյան"},
      {"Helvetica-Bold", "bold", "'Vellumark Helvetica', 'Vellumark Sans Tamil'", "கொழும்பு தமிழ்"},
      {"Helvetica", "normal", "'Vellumark Helvetica', 'Vellumark Sans Georgian'", "თბილისი"},
      {"Helvetica", "normal", "'Vellumark Helvetica', 'Vellumark Sans Latin'", "Nguyễn Thị Ánh"},
      // A letter with combining marks that the primary face lacks even composed: letter and
      // marks from the fallback face, one glyph.
      {"Helvetica", "normal", "'Vellumark Helvetica', 'Vellumark Sans Latin'", "Nguye\u0302\u0303n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json width = app.eval(
        std::string("const style = ") + Json(std::string(c.css) + " 1000px ").dump() + ";" +
        "const families = " + Json(c.family).dump() + ";" +
        "const font = style + families;" +
        // Each family on its own: asked for the whole stack, the font set gives every
        // character to the first family, whose face has no range.
        "const faces = [];" +
        "for (const f of families.split(', ')) faces.push(...await document.fonts.load(style + f, " + Json(c.text).dump() + "));" +
        "if (faces.length !== 2) return 'faces loaded: ' + faces.map(f => f.family).join(', ');" +
        "const ctx = document.createElement('canvas').getContext('2d');" +
        "ctx.font = font; ctx.textRendering = 'optimizeSpeed';" +
        "return ctx.measureText(" + Json(c.text).dump() + ").width");
    ASSERT_NO_FATAL_FAILURE(expect_width_as_shaped(c.name, c.text, width));
  }
}

}  // namespace
