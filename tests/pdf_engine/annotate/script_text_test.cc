// Text in every script, saved: what pdftotext gives back, what poppler, MuPDF and PDFium draw,
// and where centred text lands. Text the standard fonts can show keeps its WinAnsi form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <regex>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/renderers.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "util/utf8.h"

namespace pdf_engine::annotate {
namespace {

using namespace model;

constexpr double kStampX = 100, kStampY = 500, kStampW = 400, kStampH = 60;

SaveStamp text_stamp(const std::string& content, const std::optional<std::string>& family,
                     const std::string& name = "Name") {
  SaveStamp s;
  s.template_id = "t";
  s.template_name = name;
  s.x = kStampX;
  s.y = kStampY;
  s.width = kStampW;
  s.height = kStampH;
  s.elements = std::vector<StampElement>{Text{200, 15, content, 24, family, "#000000", "center", {}, {}}};
  return s;
}

std::string pdftotext(const std::filesystem::path& pdf) {
  std::string out;
  EXPECT_EQ(fixtures::run("pdftotext -q -enc UTF-8 " + fixtures::quote(pdf) + " -", &out), 0);
  return out;
}

// The text of page 1 as MuPDF extracts it, without the blank lines and page break around it.
std::u32string mutool_text(const std::filesystem::path& pdf) {
  std::string out;
  EXPECT_EQ(fixtures::run("mutool draw -q -F txt " + fixtures::quote(pdf) + " 1 2>/dev/null", &out), 0);
  std::u32string text;
  for (size_t i = 0; i < out.size();) text += util::next_code_point(out, i);
  const auto edge = [](char32_t c) { return c == U'\n' || c == U'\f' || c == U' '; };
  while (!text.empty() && edge(text.back())) text.pop_back();
  while (!text.empty() && edge(text.front())) text.erase(0, 1);
  std::erase(text, U'\u2060');
  return text;
}

using fixtures::render_mupdf;
using fixtures::render_pdfium;

struct InkBox {
  long ink = 0;
  int x0 = 1 << 20, x1 = -1;
};

// The ink inside the stamp box and its horizontal extent.
InkBox ink_in_stamp(const fixtures::Raster& r) {
  InkBox box;
  const int left = int(kStampX), top = r.height - int(kStampY + kStampH);
  for (int y = top; y < top + int(kStampH); ++y) {
    for (int x = left; x < left + int(kStampW); ++x) {
      if (r.ink(x, y, x + 1, y + 1)) {
        ++box.ink;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x + 1);
      }
    }
  }
  return box;
}

int count_matches(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

std::string whole_file(const std::filesystem::path& pdf) {
  std::string out;
  fixtures::run("qpdf --qdf --object-streams=disable " + fixtures::quote(pdf) + " -", &out);
  return out;
}

// The table of texts, shared with the interface's pdf.js test (tests/shared_cases).
nlohmann::json script_cases() {
  std::ifstream in(std::filesystem::path(VM_SOURCE_DIR) / "tests" / "shared_cases" / "script_texts.json");
  EXPECT_TRUE(in);
  return nlohmann::json::parse(in).at("cases");
}

TEST(ScriptText, EveryScriptComesBackAsTypedAndIsDrawnCentredByEveryRenderer) {
  const auto cases = script_cases();
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const std::string text = c.at("text");
    SCOPED_TRACE(c.at("script").get<std::string>());
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "in.pdf");
    const auto family = c.at("family").is_null() ? std::nullopt
                                                 : std::optional<std::string>(c.at("family"));
    const Notices notices = write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp(text, family)});
    // Only a character no font has is reported (and drawn as a box).
    EXPECT_EQ(notices.empty(), !c.value("missing", false));
    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &check)) << check;

    // Copying the text gives back what was typed.
    EXPECT_NE(pdftotext(dir / "out.pdf").find(text), std::string::npos) << pdftotext(dir / "out.pdf");
    // So does MuPDF, which reads the glyphs alone (no /ActualText), in their visual order; it
    // keeps the invisible word joiner a glyph standing for nothing maps to (the second part of
    // a vowel drawn in two parts, as in Tamil).
    std::u32string typed;
    for (size_t i = 0; i < text.size();) typed += util::next_code_point(text, i);
    if (c.value("right_to_left", false)) std::reverse(typed.begin(), typed.end());
    EXPECT_EQ(mutool_text(dir / "out.pdf"), typed);

    // All three renderers draw it, about as much ink each, centred on x = 200 of the stamp.
    const InkBox boxes[] = {ink_in_stamp(fixtures::render(dir / "out.pdf")),
                            ink_in_stamp(render_mupdf(dir / "out.pdf", dir)),
                            ink_in_stamp(render_pdfium(dir / "out.pdf", dir))};
    for (const auto& b : boxes) {
      EXPECT_GT(b.ink, 80);
      EXPECT_NEAR(b.ink, boxes[0].ink, boxes[0].ink * 0.35);
      EXPECT_NEAR((b.x0 + b.x1) / 2.0, kStampX + 200, 3.0) << b.x0 << ".." << b.x1;
    }
  }
}

// The words of page 1 as pdftotext finds them, ordered from left to right by their left edge.
std::vector<std::string> words_left_to_right(const std::filesystem::path& pdf) {
  std::string out;
  EXPECT_EQ(fixtures::run("pdftotext -q -bbox " + fixtures::quote(pdf) + " -", &out), 0);
  std::vector<std::pair<double, std::string>> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
    words.emplace_back(std::stod((*it)[1]), (*it)[2]);
  }
  std::sort(words.begin(), words.end());
  std::vector<std::string> texts;
  for (auto& w : words) texts.push_back(w.second);
  return texts;
}

// A line mixing right-to-left words, numbers and complex scripts stands in the order the
// bidirectional algorithm gives a left-to-right line (as the interface shows it): right-to-left
// runs read from the right, numbers keep their digit order, the other runs stay where typed.
// pdftotext reports each right-to-left word with its glyphs as they stand, left to right.
TEST(ScriptText, MixedDirectionsAndScriptsStandInVisualOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> words;  // left to right on the page
  } cases[] = {
      {"abc דוד לוי 123 नमस्ते", {"abc", "123", "יול", "דוד", "नमस्ते"}},
      {"שלום 42 Ελένη", {"42", "םולש", "Ελένη"}},
      {"Ali محمد 7 สมชาย", {"Ali", "7", "دمحم", "สมชาย"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "in.pdf");
    write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp(c.text, std::nullopt)});
    EXPECT_EQ(words_left_to_right(dir / "out.pdf"), c.words);
  }
}

// Right-to-left text with vowel marks: pdftotext orders the glyphs itself, by position, and keeps
// each word on its line with all its characters (a mark that stood for a character of its own
// would be read as a line of its own, being drawn above or below its letter). A mark that
// stands for nothing is drawn as a path, so that no reader makes up a character for it; every
// renderer draws it.
TEST(ScriptText, RightToLeftMarksStayOnTheLineOfTheirLetters) {
  const std::pair<std::string, std::string> cases[] = {{"שָׁלוֹם", "שלום"}, {"مُحَمَّد عَلِيّ", "محمد علي"}};
  auto sorted_letters = [](const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
      const char32_t c = util::next_code_point(utf8, i);
      // Not the direction marks pdftotext puts around right-to-left text, nor spacing.
      if (c != U'\u202A' && c != U'\u202B' && c != U'\u202C' && c != U' ' && c != U'\n' && c != U'\f') out += c;
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& [text, bare] : cases) {
    SCOPED_TRACE(text);
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "in.pdf");
    write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp(text, std::nullopt)});
    std::string out;
    ASSERT_EQ(fixtures::run("pdftotext -q -enc UTF-8 -nopgbrk " + fixtures::quote(dir / "out.pdf") + " -", &out), 0);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    EXPECT_EQ(out.find('\n'), std::string::npos) << out;
    EXPECT_EQ(sorted_letters(out), sorted_letters(text)) << out;
    std::string mupdf;
    fixtures::run("mutool draw -q -F txt " + fixtures::quote(dir / "out.pdf") + " 1 2>/dev/null", &mupdf);
    EXPECT_EQ(sorted_letters(mupdf), sorted_letters(text)) << mupdf;

    // The marks are drawn: more ink than the bare letters, in every renderer.
    fixtures::TempDir other;
    fixtures::write_blank_pdf(other / "in.pdf");
    write_annotations(other / "in.pdf", other / "out.pdf", {text_stamp(bare, std::nullopt)});
    EXPECT_GT(ink_in_stamp(fixtures::render(dir / "out.pdf")).ink, ink_in_stamp(fixtures::render(other / "out.pdf")).ink + 8);
    EXPECT_GT(ink_in_stamp(render_mupdf(dir / "out.pdf", dir)).ink, ink_in_stamp(render_mupdf(other / "out.pdf", other)).ink + 8);
    EXPECT_GT(ink_in_stamp(render_pdfium(dir / "out.pdf", dir)).ink, ink_in_stamp(render_pdfium(other / "out.pdf", other)).ink + 8);
  }
}

// A vowel drawn in more glyphs than it has characters: a glyph without advance (a mark) stands
// for nothing and is drawn as a path, so that even readers that take text from glyphs alone
// read nothing extra; a part with advance maps to an invisible word joiner.
TEST(ScriptText, AGlyphStandingForNothingAddsNothingToTheText) {
  struct Case {
    const char* text;
    const char* mupdf;  // as MuPDF reads it
  } cases[] = {{"น้ำฝน", "น้ำฝน"}, {"கொடி", "கொ\u2060டி"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "in.pdf");
    write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp(c.text, std::nullopt)});
    std::string out;
    fixtures::run("mutool draw -q -F txt " + fixtures::quote(dir / "out.pdf") + " 1 2>/dev/null", &out);
    EXPECT_EQ(out.substr(0, out.find('\n')), c.mupdf);
  }
}

TEST(ScriptText, WinAnsiTextInAStandardFontEmbedsNothing) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp("Renée – 5 €", "Times-Bold")});
  const std::string pdf = whole_file(dir / "out.pdf");
  EXPECT_EQ(count_matches(pdf, "/Type0"), 0);
  EXPECT_EQ(count_matches(pdf, "/FontFile"), 0);
  EXPECT_NE(pdf.find("(Ren\xE9" "e \x96 5 \x80) Tj"), std::string::npos);
}

TEST(ScriptText, AFaceUsedByManyStampsIsEmbeddedOnceAndSmall) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 2);
  auto a = text_stamp("Дмитрий", "Helvetica");
  auto b = text_stamp("Łukasz", "Helvetica");
  b.page_index = 1;
  auto c = text_stamp("Copy", "Poppins-Bold");
  auto d = text_stamp("王小明", "Helvetica");  // a CJK face of 65,000 glyphs, cut to three
  write_annotations(dir / "in.pdf", dir / "out.pdf", {a, b, c, d});
  const std::string pdf = whole_file(dir / "out.pdf");
  EXPECT_EQ(count_matches(pdf, "/Subtype /Type0"), 3);  // Nimbus Sans, Poppins Bold, Noto Sans CJK
  EXPECT_EQ(count_matches(pdf, "/FontFile[23]"), 3);
  EXPECT_NE(pdftotext(dir / "out.pdf").find("王小明"), std::string::npos);
  EXPECT_EQ(pdftotext(dir / "out.pdf").find("Дмитрий") != std::string::npos, true);
  // Subset and compressed: kilobytes, not the whole fonts.
  const auto added = std::filesystem::file_size(dir / "out.pdf") - std::filesystem::file_size(dir / "in.pdf");
  EXPECT_LT(added, 40'000u);
}

TEST(ScriptText, ACharacterNoFontHasIsDrawnAsABoxAndReported) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  const Notices notices =
      write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp("A\U0001F600B", "Poppins", "Smile")});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::ContentLeftOut);
  EXPECT_NE(notices[0].text.find("U+1F600"), std::string::npos) << notices[0].text;
  EXPECT_NE(notices[0].text.find("Smile"), std::string::npos) << notices[0].text;
  EXPECT_NE(pdftotext(dir / "out.pdf").find("A\U0001F600B"), std::string::npos);
  // The character is invisible text over its box, for readers that take text from glyphs alone.
  EXPECT_EQ(mutool_text(dir / "out.pdf"), U"A\U0001F600B");
  EXPECT_EQ(count_matches(whole_file(dir / "out.pdf"), "\n3 Tr\n"), 1);
  // The box is drawn: more ink than "A B" alone.
  fixtures::TempDir other;
  fixtures::write_blank_pdf(other / "in.pdf");
  write_annotations(other / "in.pdf", other / "out.pdf", {text_stamp("A B", "Poppins")});
  EXPECT_GT(ink_in_stamp(fixtures::render(dir / "out.pdf")).ink,
            ink_in_stamp(fixtures::render(other / "out.pdf")).ink + 20);
}

// Each character no font has is carried by a glyph of its own, so that many of them share one
// font rather than each adding a font of the face.
TEST(ScriptText, ManyCharactersNoFontHasShareOneFont) {
  const std::string text = "A \U0001F600\U0001F601\U0001F602\U0001F923\U0001F603\U0001F604\U0001F605\U0001F606 B";
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  write_annotations(dir / "in.pdf", dir / "out.pdf", {text_stamp(text, "Helvetica")});
  EXPECT_EQ(count_matches(whole_file(dir / "out.pdf"), "/Subtype /Type0"), 2);  // Nimbus Sans, Noto Sans
  std::u32string typed;
  for (size_t i = 0; i < text.size();) typed += util::next_code_point(text, i);
  EXPECT_EQ(mutool_text(dir / "out.pdf"), typed);
  EXPECT_NE(pdftotext(dir / "out.pdf").find(text), std::string::npos);
}

TEST(ScriptText, FallbackBoxShowsAnyScript) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = "Одобрено";
  s.x = kStampX;
  s.y = kStampY;
  s.width = 200;
  s.height = 60;
  s.fields = {{"by", "王小明"}};
  write_annotations(dir / "in.pdf", dir / "out.pdf", {s});
  const std::string text = pdftotext(dir / "out.pdf");
  EXPECT_NE(text.find("Одобрено"), std::string::npos) << text;
  EXPECT_NE(text.find("by: 王小明"), std::string::npos) << text;
  EXPECT_GT(ink_in_stamp(render_pdfium(dir / "out.pdf", dir)).ink, 300);
}

TEST(ScriptText, FlattenedTextKeepsItsEmbeddedFonts) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  flatten::flatten_and_save(dir / "in.pdf", dir / "out.pdf",
                            {text_stamp("Дмитрий 王小明", "Times-Roman"), text_stamp("Final", "Poppins-Bold")});
  std::string check;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &check)) << check;
  const std::string pdf = whole_file(dir / "out.pdf");
  EXPECT_EQ(count_matches(pdf, "/Subtype /Annot"), 0);
  EXPECT_EQ(count_matches(pdf, "/Subtype /Type0"), 3);  // Nimbus Roman, Noto Serif CJK, Poppins Bold
  const std::string text = pdftotext(dir / "out.pdf");
  EXPECT_NE(text.find("Дмитрий 王小明"), std::string::npos) << text;
  EXPECT_NE(text.find("Final"), std::string::npos) << text;
  EXPECT_GT(ink_in_stamp(render_mupdf(dir / "out.pdf", dir)).ink, 300);
}

}  // namespace
}  // namespace pdf_engine::annotate
