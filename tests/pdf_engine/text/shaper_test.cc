// Shaping: which face each character is drawn from, the visual order of right-to-left and
// mixed text, the text each glyph stands for, and characters no font has.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pdf_engine/text/shaper.h"

namespace pdf_engine::text {
namespace {

std::u32string u32(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

// The glyphs' texts joined in glyph order (visual) and in reverse.
std::u32string joined(const ShapedText& s) {
  std::u32string out;
  for (const auto& g : s.glyphs) out += g.text;
  return out;
}

std::string face_file(const ShapedGlyph& g) {
  const std::string& p = g.face->path();
  return p.empty() ? g.face->key() : p.substr(p.rfind('/') + 1);
}

TEST(Shaper, EachScriptComesFromAFaceThatHasIt) {
  struct Case {
    const char* text;
    const char* family;
    const char* file_prefix;  // every glyph's face file starts so
  } cases[] = {
      {"Łukasz Dvořák", "Helvetica", "NimbusSans-Regular"},
      {"Дмитрий", "Times-Bold", "NimbusRoman-Bold"},
      {"Ελένη", "Courier", "NimbusMonoPS-Regular"},
      {"محمد", "Helvetica", "NotoSansArabic-Regular"},
      {"דוד", "Helvetica-Bold", "NotoSansHebrew-Bold"},
      {"अनुराग", "Helvetica", "NotoSansDevanagari-Regular"},
      {"สมชาย", "Helvetica", "NotoSansThai-Regular"},
      {"王小明", "Helvetica", "NotoSansCJK-Regular"},
      {"Draft", "Poppins-Bold", "builtin:Poppins-Bold"},
      // A letter comes from a face that also has the vowel sign or accent after it: another
      // face has the letter alone (Noto Sans Grantha; Nimbus Roman has no combining tilde).
      {"பொன்னி", "Helvetica", "NotoSansTamil-Regular"},
      {"x\u0303q\u0308", "Times-Roman", "NotoSerif-Regular"},
  };
  for (const auto& c : cases) {
    FontSet fonts;
    const auto s = shape_text(c.text, family_spec(std::string(c.family)), fonts);
    ASSERT_FALSE(s.glyphs.empty()) << c.text;
    EXPECT_TRUE(s.missing.empty()) << c.text;
    for (const auto& g : s.glyphs) {
      EXPECT_NE(g.gid, 0u) << c.text;
      EXPECT_TRUE(face_file(g).starts_with(c.file_prefix)) << c.text << ": " << face_file(g);
    }
    // Left-to-right text reads in glyph order; every character is accounted for once.
    double sum = 0;
    for (const auto& g : s.glyphs) sum += g.advance;
    EXPECT_DOUBLE_EQ(s.advance, sum) << c.text;
  }
}

TEST(Shaper, RightToLeftRunsStandInVisualOrder) {
  FontSet fonts;
  const auto arabic = shape_text("محمد", family_spec(std::nullopt), fonts);
  auto text = joined(arabic);
  std::reverse(text.begin(), text.end());
  EXPECT_EQ(text, u32("محمد"));  // the first letter is the rightmost glyph

  // Mixed: the Latin runs keep their places, the Hebrew word in between is reversed.
  const auto mixed = shape_text("ab דוד cd", family_spec(std::nullopt), fonts);
  EXPECT_EQ(joined(mixed), u32("ab דוד cd").substr(0, 3) + u32("דוד").substr(2, 1) +
                               u32("דוד").substr(1, 1) + u32("דוד").substr(0, 1) + u32(" cd"));
}

// The line reads left to right as a whole (as the interface shows it): right-to-left runs turn
// within it, numbers keep their digit order, complex scripts keep their clusters.
TEST(Shaper, MixedLinesStandInTheVisualOrderOfALeftToRightLine) {
  auto reversed = [](std::string_view utf8) {
    auto t = u32(utf8);
    std::reverse(t.begin(), t.end());
    return t;
  };
  struct Case {
    const char* text;
    std::u32string visual;  // the glyphs' texts from left to right
  } cases[] = {
      {"דוד לוי · अनुराग", reversed("דוד לוי") + u32(" · अनुराग")},
      {"שלום 42 abc", u32("42 ") + reversed("שלום") + u32(" abc")},
      {"abc محمد 12", u32("abc 12 ") + reversed("محمد")},
      {"नमस्ते שלום ok", u32("नमस्ते ") + reversed("שלום") + u32(" ok")},
  };
  FontSet fonts;
  for (const auto& c : cases) {
    const auto s = shape_text(c.text, family_spec(std::nullopt), fonts);
    EXPECT_EQ(joined(s), c.visual) << c.text;
    EXPECT_TRUE(s.right_to_left) << c.text;
  }
}

// A space between two words of a fallback face stays in their run (text extraction turns a
// right-to-left run as a whole) but is as wide as the primary face's space, as on screen.
TEST(Shaper, ASpaceBetweenFallbackWordsStaysInTheirRunWithThePrimaryWidth) {
  FontSet fonts;
  for (const char* text : {"محمد علي", "王小明 김민준", "ab דוד לוי"}) {
    const auto s = shape_text(text, family_spec(std::string("Courier")), fonts);
    const auto primary = fonts.primary(family_spec(std::string("Courier")));
    const auto space = std::find_if(s.glyphs.rbegin(), s.glyphs.rend(),
                                    [](const ShapedGlyph& g) { return g.text == U" "; });
    ASSERT_NE(space, s.glyphs.rend()) << text;
    EXPECT_NE(space->face, primary) << text;
    EXPECT_NE(std::next(space)->face, primary) << text;  // the word before it, in glyph order
    EXPECT_DOUBLE_EQ(space->advance * 1000, primary->advance_1000(*primary->glyph_for(U' '))) << text;
  }
}

// A cluster drawn as reordered, merged or split glyphs gives its characters to its glyphs one
// each in reading order, the first taking what is left over, so that the glyphs read in order
// give back the typed text whatever each glyph stands for elsewhere.
TEST(Shaper, AClustersTextIsSharedByItsGlyphsInReadingOrder) {
  struct Case {
    const char* text;
    std::vector<std::u32string> texts;  // of the glyphs, left to right
  } cases[] = {
      // ki: the vowel sign is drawn before the consonant.
      {"कि", {U"क", U"ि"}},
      // sharma: the reph (r + virama) is drawn above the end of its cluster r-virama-ma-aa.
      {"शर्मा", {U"श", U"र्", U"म", U"ा"}},
      // A half form takes its virama.
      {"स्त", {U"स्", U"त"}},
      // Bengali o: drawn as two parts around the consonant; the last part stands for nothing.
      {"কো", {U"ক", U"ো", U""}},
      // Thai am after a tone mark: its ring is drawn before the tone mark; a glyph without
      // advance (the tone mark) stands for nothing rather than one with advance.
      {"น้ำ", {U"น", U"\u0E49", U"", U"\u0E33"}},
  };
  FontSet fonts;
  for (const auto& c : cases) {
    const auto s = shape_text(c.text, family_spec(std::nullopt), fonts);
    std::vector<std::u32string> texts;
    for (const auto& g : s.glyphs) texts.push_back(g.text);
    EXPECT_EQ(texts, c.texts) << c.text;
    EXPECT_EQ(joined(s), u32(c.text)) << c.text;
  }
  // The consonant of ki is its second glyph.
  const auto ki = shape_text("कि", family_spec(std::nullopt), fonts);
  ASSERT_EQ(ki.glyphs.size(), 2u);
  EXPECT_EQ(ki.glyphs[1].face->glyph_for(U'\u0915'), ki.glyphs[1].gid);
}

// Glyphs advance by the font's own widths, as in the standard fonts and on screen: "AV" and "To"
// are not kerned, "fi" and "ffl" stay separate letters.
TEST(Shaper, NoKerningNorOptionalLigatures) {
  struct Case {
    const char* text;
    const char* family;
  } cases[] = {{"AVAWAY To", "Helvetica"}, {"office ffl", "Times-Roman"}, {"Draft WAVE", "Poppins-Bold"},
               {"Дмитрий", "Helvetica-Bold"}};
  FontSet fonts;
  for (const auto& c : cases) {
    const auto s = shape_text(c.text, family_spec(std::string(c.family)), fonts);
    EXPECT_EQ(s.glyphs.size(), u32(c.text).size()) << c.text;
    for (const auto& g : s.glyphs) {
      EXPECT_DOUBLE_EQ(g.advance * 1000, g.face->advance_1000(g.gid)) << c.text;
    }
  }
}

TEST(Shaper, ACharacterNoFontHasIsReportedAndDrawnAsNotdef) {
  FontSet fonts;
  const auto s = shape_text("A\U0001F600B\U0001F600", family_spec(std::nullopt), fonts);
  EXPECT_EQ(s.missing, u32("\U0001F600"));
  ASSERT_EQ(s.glyphs.size(), 4u);
  EXPECT_EQ(s.glyphs[1].gid, 0u);
  EXPECT_GT(s.glyphs[1].advance, 0);
  EXPECT_EQ(joined(s), u32("A\U0001F600B\U0001F600"));
}

}  // namespace
}  // namespace pdf_engine::text
