// Embedded faces: a glyph shown standing for a second text goes to a second font of its face,
// for TrueType, CFF and CID-keyed CFF faces alike; each font reads back with its own text, its
// /W gives the glyphs' advances, and every renderer draws the same glyph from either font.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdio>
#include <regex>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/renderers.h"
#include "pdf_engine/text/font_embed.h"
#include "pdf_engine/text/font_set.h"
#include "util/utf8.h"

namespace pdf_engine::text {
namespace {

constexpr double kSize = 40;

std::string code_hex(const ShownGlyph& g) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "<%04X>", g.code);
  return buf;
}

// Writes a one-page PDF that shows `glyphs` left to right at (20, 40), each from its font.
void write_glyphs(const std::filesystem::path& path, QPDF& doc, FontEmbedder& embedder,
                  const std::vector<ShownGlyph>& glyphs) {
  auto fonts = QPDFObjectHandle::newDictionary();
  std::string content = "BT 1 0 0 1 20 40 Tm\n";
  for (const auto& g : glyphs) {
    const std::string name = "/F" + std::to_string(g.font.getObj());
    fonts.replaceKey(name, doc.getObject(g.font));
    content += name + " " + std::to_string(int(kSize)) + " Tf [" + code_hex(g) + "] TJ\n";
  }
  content += "ET\n";
  embedder.finish();
  auto resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 100] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, content));
  QPDFPageDocumentHelper(doc).addPage(QPDFPageObjectHelper(doc.makeIndirectObject(page)), false);
  QPDFWriter writer(doc, path.c_str());
  writer.write();
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) util::append_utf8(out, cp);
  return out;
}

std::string extracted(const std::string& command) {
  std::string out;
  EXPECT_EQ(fixtures::run(command, &out), 0) << command;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\f' || out.back() == ' ')) out.pop_back();
  return out;
}

// The /W width of `code` in the CIDFont under Type0 `font`.
double width_of(QPDF& doc, QPDFObjGen font, uint32_t code) {
  auto w = doc.getObject(font).getKey("/DescendantFonts").getArrayItem(0).getKey("/W");
  for (int i = 0; i + 1 < w.getArrayNItems(); i += 2) {
    const auto first = static_cast<uint32_t>(w.getArrayItem(i).getIntValue());
    auto run = w.getArrayItem(i + 1);
    if (code >= first && code < first + static_cast<uint32_t>(run.getArrayNItems())) {
      return run.getArrayItem(static_cast<int>(code - first)).getNumericValue();
    }
  }
  return -1;
}

TEST(FontEmbed, AGlyphWithASecondMeaningIsShownFromASecondFontOfItsFace) {
  struct Case {
    const char* what;
    std::optional<std::string> family;  // the primary face of this family, or
    char32_t fallback_for;              // the fallback face for this character
    char32_t a, b;                      // two characters the face has
  } cases[] = {
      {"TrueType (Noto Sans Devanagari)", std::nullopt, U'क', U'क', U'न'},
      {"TrueType built in (Poppins)", std::string("Poppins"), 0, U'A', U'V'},
      {"CFF (Nimbus Sans)", std::string("Helvetica"), 0, U'A', U'V'},
      {"CID-keyed CFF (Noto Sans CJK)", std::nullopt, U'王', U'王', U'明'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontSet set;
    const auto spec = family_spec(c.family);
    const auto face = c.fallback_for ? set.fallback(c.fallback_for, spec.style) : set.primary(spec);
    ASSERT_TRUE(face);
    const uint32_t a = face->glyph_for(c.a).value_or(0), b = face->glyph_for(c.b).value_or(0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const std::u32string own_a(1, c.a), own_b(1, c.b);

    fixtures::TempDir dir;
    QPDF doc;
    doc.emptyPDF();
    FontEmbedder embedder(doc);
    const ShownGlyph first = embedder.show(face, a, own_a);
    const ShownGlyph second = embedder.show(face, b, own_b);
    const ShownGlyph other = embedder.show(face, a, U"Q");   // a second meaning
    const ShownGlyph nothing = embedder.show(face, b, U"\u2060");  // an invisible character
    EXPECT_EQ(second.font, first.font);
    EXPECT_NE(other.font, first.font);
    EXPECT_EQ(other.code, first.code);
    EXPECT_EQ(nothing.font, other.font);  // b is free in the second font
    // The same glyph and text again reuse their font.
    EXPECT_EQ(embedder.show(face, a, U"Q").font, other.font);
    EXPECT_EQ(embedder.show(face, a, own_a).font, first.font);
    // Without a new font: only where the code is free or means the same.
    EXPECT_FALSE(embedder.show_in_existing(face, a, U"R"));
    const auto again = embedder.show_in_existing(face, b, U"\u2060");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->font, nothing.font);
    EXPECT_NE(embedder.show(face, b, U"").font, first.font);  // standing for nothing is a meaning too
    write_glyphs(dir / "two.pdf", doc, embedder, {first, second, other, nothing});

    // The same glyphs from one font, for comparison.
    QPDF ref_doc;
    ref_doc.emptyPDF();
    FontEmbedder ref(ref_doc);
    write_glyphs(dir / "one.pdf", ref_doc, ref,
                 {ref.show(face, a, own_a), ref.show(face, b, own_b), ref.show(face, a, own_a),
                  ref.show(face, b, own_b)});

    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(dir / "two.pdf", &check)) << check;
    // Text comes from the glyphs alone: a, b, the second meaning, and the invisible character.
    const std::string expected = utf8(own_a + own_b + U"Q");
    EXPECT_EQ(extracted("pdftotext -q -enc UTF-8 " + fixtures::quote(dir / "two.pdf") + " -"),
              expected + "\u2060");
    const std::string mupdf = extracted("mutool draw -q -F txt " + fixtures::quote(dir / "two.pdf") + " 2>/dev/null");
    EXPECT_EQ(std::regex_replace(mupdf, std::regex("\\s+"), ""), expected + "\u2060");

    // /W holds each glyph's own advance, in both fonts.
    EXPECT_DOUBLE_EQ(width_of(doc, first.font, first.code), std::round(face->advance_1000(a) * 1000) / 1000);
    EXPECT_DOUBLE_EQ(width_of(doc, other.font, other.code), width_of(doc, first.font, first.code));
    EXPECT_DOUBLE_EQ(width_of(doc, nothing.font, nothing.code), width_of(doc, second.font, second.code));

    // Every renderer draws the same glyphs from the second font as from the first.
    const fixtures::Raster two[] = {fixtures::render(dir / "two.pdf"), fixtures::render_mupdf(dir / "two.pdf", dir),
                                    fixtures::render_pdfium(dir / "two.pdf", dir)};
    const fixtures::Raster one[] = {fixtures::render(dir / "one.pdf"), fixtures::render_mupdf(dir / "one.pdf", dir),
                                    fixtures::render_pdfium(dir / "one.pdf", dir)};
    for (int r = 0; r < 3; ++r) {
      ASSERT_EQ(two[r].pixels.size(), one[r].pixels.size());
      EXPECT_GT(one[r].ink(0, 0, 300, 100), 200) << "renderer " << r;
      EXPECT_TRUE(two[r].pixels == one[r].pixels) << "renderer " << r;
    }
  }
}

TEST(FontEmbed, ToUnicodeMapsEachCodeToItsText) {
  const std::string cmap = to_unicode_cmap({{0x41, U"A"}, {0x42, U""}, {0x43, U"\U0001F600"}});
  EXPECT_NE(cmap.find("3 beginbfchar\n<0041> <0041>\n<0042> <>\n<0043> <D83DDE00>\nendbfchar\n"),
            std::string::npos)
      << cmap;
}

}  // namespace
}  // namespace pdf_engine::text
