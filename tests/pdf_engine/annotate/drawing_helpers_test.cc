// The small routines that write content-stream text: number formats, colours, painting,
// rotation, string escaping, font widths, path data and placeholders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/color.h"
#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/fonts.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/paint.h"
#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/annotate/pdf_string.h"
#include "pdf_engine/annotate/placeholders.h"
#include "pdf_engine/annotate/svg_path.h"
#include "pdf_engine/annotate/transform.h"

namespace pdf_engine::annotate {
namespace {

// PDF numbers have no exponent form, so 1e20 is written out in full and 1e-9 rounds to zero. A
// negative zero keeps its sign, which is why rotation matrices can hold "-0.0000". Infinity has no
// PDF notation and becomes zero.
TEST(FormatFixed, WritesFixedDecimalsWithoutExponent) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12, 4, "12.0000"},
      {-3.25, 4, "-3.2500"},
      {-0.0, 4, "-0.0000"},
      {0.70710678, 6, "0.707107"},
      {128.0 / 255, 3, "0.502"},
      {22, 1, "22.0"},
      {200, 2, "200.00"},
      {1e20, 4, "100000000000000000000.0000"},
      {1e-9, 4, "0.0000"},
      {std::numeric_limits<double>::infinity(), 4, "0.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value;
}

// Either letter case is accepted, but short forms, an alpha pair and colour names are refused
// instead of being read in part.
TEST(ParseHexColor, AcceptsOnlyAHashAndSixHexDigits) {
  // Hex 80 is 128 of 255. The colours are compared exactly, so the expected value is written as
  // the same division.
  const Color orange{1, 128 / 255.0, 0};
  struct Case {
    const char* text;
    std::optional<Color> colour;
  } cases[] = {
      {"#FF8000", orange}, {"##ff8000", std::nullopt}, {"ff8000", std::nullopt}, {"#Ff8000", orange},
      {"#f80", std::nullopt}, {"#ff80001", std::nullopt}, {"#ff8000cc", std::nullopt},
      {"transparent", std::nullopt}, {"none", std::nullopt}, {"", std::nullopt},
      {"red", std::nullopt}, {"#ff80g0", std::nullopt}, {"#ff80\xc3\xa9", std::nullopt},
      {"#ff 800", std::nullopt},
  };
  // "#ff80" followed by a two-byte é is seven bytes long, just like a valid colour, so checking
  // the length alone would not refuse it.
  for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.colour) << c.text;
  std::string buf;
  // Writing rounds to three decimals, so 128 / 255 = 0.50196 becomes 0.502. The caller passes the
  // operator: rg for fills, RG for strokes.
  emit_color(buf, orange, "rg");
  EXPECT_EQ(buf, "1.000 0.502 0.000 rg\n");
}

// Absent, empty, "none" and "transparent" all mean no paint here. The operator follows from what
// is left: B for both, f for fill, S for stroke, n for neither. A line element differs, because
// its absent or empty stroke is drawn black.
TEST(Paint, ColourAndWidthComeBeforeThePathAndThePaintingOperatorAfter) {
  using S = std::optional<std::string>;
  using D = std::optional<double>;
  struct Case {
    S fill, stroke;
    D width;
    const char* state;
    const char* op;
  } cases[] = {
      {"#ffffff", "#000000", {}, "1.000 1.000 1.000 rg\n0.000 0.000 0.000 RG\n1.0000 w\n", "B\n"},
      {"", {}, {}, "", "n\n"},
      {"#ff0000", "", {}, "1.000 0.000 0.000 rg\n", "f\n"},
      {"transparent", "#2f7eda", 2, "0.184 0.494 0.855 RG\n2.0000 w\n", "S\n"},
      {"none", {}, {}, "", "n\n"},
      {{}, {}, 3, "", "n\n"},
      {"#00ff00", {}, 5, "0.000 1.000 0.000 rg\n", "f\n"},  // width only matters with a stroke
  };
  for (const auto& c : cases) {
    const Paint p = resolve_paint(c.fill, c.stroke, c.width);
    std::string state, op;
    // State and operator are written by separate calls because the path goes between them: PDF
    // does not allow colour or width changes once a path has been started.
    emit_paint_state(state, p);
    emit_paint_op(op, p);
    EXPECT_EQ(state, c.state) << c.fill.value_or("-") << " / " << c.stroke.value_or("-");
    EXPECT_EQ(op, c.op) << c.fill.value_or("-") << " / " << c.stroke.value_or("-");
  }
}

// Content streams count y upwards, so a clockwise turn has -sin in second place and sin in third.
TEST(ApplyRotation, TurnsClockwiseAboutThePoint) {
  std::string buf;
  apply_rotation(buf, 90.0, 50, 20);
  // The last matrix written is the first to act on a point: it moves the centre to the origin, the
  // middle one turns, and the first one moves back.
  EXPECT_EQ(buf,
            "1 0 0 1 50.0000 20.0000 cm\n"
            "0.000000 -1.000000 1.000000 0.000000 0 0 cm\n"
            "1 0 0 1 -50.0000 -20.0000 cm\n");
  // The matrix sends a point 10 to the right of the centre to 10 below it.
  const double t = 90 * M_PI / 180;
  const double x = 10, y = 0;
  // With a row vector, x' is x·cos + y·sin and y' is -x·sin + y·cos, so (10, 0) goes to (0, -10).
  // The tolerance is needed because the cosine of 90 degrees is not exactly zero in floating
  // point.
  EXPECT_NEAR(x * std::cos(t) + y * std::sin(t), 0, 1e-12);
  EXPECT_NEAR(x * -std::sin(t) + y * std::cos(t), -10, 1e-12);

  std::string none;
  // No turn writes nothing at all, not an identity matrix, so unturned content stays free of cm
  // operators.
  apply_rotation(none, 0.0, 50, 20);
  apply_rotation(none, std::nullopt, 50, 20);
  EXPECT_EQ(none, "");

  std::string origin;
  // Only the angle decides whether matrices are written. A turn about the origin still gets all
  // three, and negating zero shows as "-0.0000".
  apply_rotation(origin, 30.0, 0, 0);
  EXPECT_EQ(origin,
            "1 0 0 1 0.0000 0.0000 cm\n"
            "0.866025 -0.500000 0.500000 0.866025 0 0 cm\n"
            "1 0 0 1 -0.0000 -0.0000 cm\n");
}

// Equal opacities are not merged: the second 0.5 gets a new name and a new object.
TEST(AddExtGState, EveryCallMakesANewNumberedObject) {
  QPDF doc;
  doc.emptyPDF();
  ResourceMap states;
  // The counter is the caller's and goes up with each call, so it must be kept for as long as
  // names go into the same map.
  uint32_t counter = 0;
  EXPECT_EQ(add_ext_g_state(doc, states, counter, 0.5), "GS1");
  EXPECT_EQ(add_ext_g_state(doc, states, counter, 0.5), "GS2");
  EXPECT_EQ(add_ext_g_state(doc, states, counter, 1.7), "GS3");  // stored unchanged
  // The size is checked first because the map lookups below would quietly add an entry for a
  // missing name.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_NE(states["GS1"], states["GS2"]);
  auto gs = doc.getObject(states["GS1"]);
  EXPECT_EQ(gs.getKey("/Type").getName(), "/ExtGState");
  EXPECT_EQ(gs.getKey("/ca").getNumericValue(), 0.5);
  EXPECT_EQ(gs.getKey("/CA").getNumericValue(), 0.5);
  // An opacity of 1.7 is not limited to 1 here, so a caller that needs the range kept must see to
  // it before the call.
  EXPECT_EQ(doc.getObject(states["GS3"]).getKey("/ca").unparse(), "1.7");
}

// The value is first narrowed to a float, and then the fewest digits that give this float back are
// written. So 123.456789012 ends as 123.45679, and 0.1 does not become 0.10000000149.
TEST(SingleReal, WritesTheShortestTextOfTheFloat) {
  EXPECT_EQ(single_real(100).unparse(), "100");
  EXPECT_EQ(single_real(0.5).unparse(), "0.5");
  EXPECT_EQ(single_real(0.1).unparse(), "0.1");
  EXPECT_EQ(single_real(123.456789012).unparse(), "123.45679");
  EXPECT_EQ(single_real(-2.25).unparse(), "-2.25");
}

// Line breaks and bytes above 127 pass through unchanged. The backslash must be escaped as well,
// or it would join with the character after it.
TEST(EscapePdfString, EscapesBackslashAndParenthesesOnly) {
  EXPECT_EQ(escape_pdf_string("a(b)\\c"), "a\\(b\\)\\\\c");
  EXPECT_EQ(escape_pdf_string("line\nfeed\r\xc3\xa9"), "line\nfeed\r\xc3\xa9");
  EXPECT_EQ(escape_pdf_string(""), "");
}

// Font metrics are given in thousandths of the size, so measuring at size 1000 returns the table
// entry itself.
TEST(PdfTextWidth, MatchesThePublishedMetrics) {
  struct Case {
    char32_t ch;
    int helvetica, helvetica_bold, times, times_bold;
  } cases[] = {
      {' ', 278, 278, 250, 250},   {'\'', 191, 238, 180, 278}, {'@', 1015, 975, 921, 930},
      {'A', 667, 722, 722, 722},   {'W', 944, 944, 944, 1000}, {'`', 333, 333, 333, 333},
      {'a', 556, 556, 444, 500},   {'m', 833, 889, 778, 833},  {'~', 584, 584, 541, 520},
  };
  for (const auto& c : cases) {
    // The characters are all ASCII, so one byte is a whole UTF-8 character.
    const std::string s(1, static_cast<char>(c.ch));
    EXPECT_DOUBLE_EQ(pdf_text_width(s, "Helvetica", 1000), c.helvetica) << s;
    EXPECT_DOUBLE_EQ(pdf_text_width(s, "Helvetica-Bold", 1000), c.helvetica_bold) << s;
    EXPECT_DOUBLE_EQ(pdf_text_width(s, "Times-Roman", 1000), c.times) << s;
    EXPECT_DOUBLE_EQ(pdf_text_width(s, "Times-Bold", 1000), c.times_bold) << s;
  }
}

// The text comes in as UTF-8 but is measured per character: é is two bytes and counts once. "AB"
// in Helvetica is 667 + 667 = 1334 units, which is 13.34 at size 10. Characters that cannot be
// shown get the width of "?", so measured and drawn text agree.
TEST(PdfTextWidth, MeasuresEachCharacterAsItsWinAnsiGlyph) {
  struct Case {
    const char* text;
    const char* font;
    double size;
    double width;
  } cases[] = {
      {"AB", "Helvetica", 10, 13.34},
      {"AB", "Helvetica-Oblique", 10, 13.34},  // shares the Helvetica table
      {"AB", "Poppins", 10, 13.34},            // unknown names measure as Helvetica
      {"\xc3\xa9", "Courier", 10, 6},          // é: one character, 600
      {"\xc3\xa9t\xc3\xa9", "Courier-Bold", 10, 18},
      {"\xc3\xa9", "Times-Roman", 10, 4.44},   // eacute 444
      {"Af", "Times-Roman", 10, 10.55},         // 722 + 333
      {"Af", "Times-Italic", 10, 8.89},         // 611 + 278: the italic's own table
      {"Af", "Times-BoldItalic", 10, 10},       // 667 + 333
      {"AB", "Helvetica-BoldOblique", 10, 14.44},  // Helvetica-Bold's table: 722 + 722
      {"ab", "Courier-Oblique", 10, 12},
      {"ab", "Courier-BoldOblique", 10, 12},
      {"\xe2\x82\xac", "Helvetica", 10, 5.56}, // € is WinAnsi 128: Euro 556
      {"\xe2\x86\x92", "Helvetica", 10, 5.56}, // → is shown as "?": 556
      {"\xe2\x86\x92", "Times-Roman", 10, 4.44},
      {"\n", "Times-Bold", 10, 5},             // control character: fallback
      {"\t", "Helvetica", 10, 5.56},
      {"", "Helvetica", 10, 0},
  };
  for (const auto& c : cases) {
    // The widths are sums of scaled doubles, so they are compared with a small tolerance and not
    // exactly.
    EXPECT_NEAR(pdf_text_width(c.text, c.font, c.size), c.width, 1e-9) << c.text << " " << c.font;
  }
}

// Which name of the family rule (tests/shared_cases/font_mapping.json) is which resource.
TEST(FontForFamily, GivesEachStandardFontItsOwnResource) {
  struct Case {
    // No family and an unknown family both end at F1. Letter case does not matter, as
    // "helvetica-bold" shows.
    std::optional<std::string> family;
    const char* resource;
    const char* base;
  } cases[] = {
      {std::nullopt, "F1", "Helvetica"},   {"Helvetica", "F1", "Helvetica"},
      {"Poppins", "F1", "Helvetica"},      {"helvetica-bold", "F2", "Helvetica-Bold"},
      {"Helvetica-Bold", "F2", "Helvetica-Bold"}, {"Courier", "F3", "Courier"},
      {"Courier-Bold", "F4", "Courier-Bold"},     {"Times-Roman", "F5", "Times-Roman"},
      {"Times-Bold", "F6", "Times-Bold"},         {"Helvetica-Oblique", "F7", "Helvetica-Oblique"},
      {"Helvetica-BoldOblique", "F8", "Helvetica-BoldOblique"}, {"Times-Italic", "F9", "Times-Italic"},
      {"Times-BoldItalic", "F10", "Times-BoldItalic"},          {"Courier-Oblique", "F11", "Courier-Oblique"},
      {"Courier-BoldOblique", "F12", "Courier-BoldOblique"},
  };
  for (const auto& c : cases) {
    const auto f = font_for_family(c.family);
    // Both members are C strings, so the contents are compared; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(f.resource, c.resource) << c.family.value_or("(none)");
    EXPECT_STREQ(f.base_font, c.base) << c.family.value_or("(none)");
  }
}

// Only absolute M, L and C and either case of Z produce output. Other letters count as commands
// whose numbers are dropped. Further pairs after M become lines, and C repeats for each six
// numbers.
TEST(EmitSvgPath, TranslatesAbsoluteCommandsAndSkipsTheRest) {
  struct Case {
    const char* d;
    const char* ops;
  } cases[] = {
      {"M 10 20 L 30 40 Z", "10.0000 80.0000 m\n30.0000 60.0000 l\nh\n"},
      {"M10,20 30,40", "10.0000 80.0000 m\n30.0000 60.0000 l\n"},  // implicit line-to
      {"m 10 20 l 5 5", ""},
      {"M 0 0 H 50", "0.0000 100.0000 m\n"},
      {"M0 0C10 0 20 10 20 20", "0.0000 100.0000 m\n10.0000 100.0000 20.0000 90.0000 20.0000 80.0000 c\n"},
      {"M0 0 C 1 2 3 4 5 6 7 8 9 10 11 12",
       "0.0000 100.0000 m\n1.0000 98.0000 3.0000 96.0000 5.0000 94.0000 c\n"
       "7.0000 92.0000 9.0000 90.0000 11.0000 88.0000 c\n"},
      {"M -5 +2.5 L .5 -.25", "-5.0000 97.5000 m\n0.5000 100.2500 l\n"},
      {"M 1e3 5", ""},                   // 1 is read, "e" is a command, the pair fails
      {"M 1.2.3 4", ""},                 // not a number
      {"M 1 2 L 3", "1.0000 98.0000 m\n"},  // a missing number draws nothing
      {"M 1 2 # 3 4", "1.0000 98.0000 m\n3.0000 96.0000 l\n"},  // stray characters are skipped
      {"Z 5 5 z", "h\nh\n"},
      {"M 1 1 \xc3\xa9 2 2", "1.0000 99.0000 m\n"},  // é is a letter: its numbers are skipped
      {"M 1 1 \xe2\x82\xac 2 2", "1.0000 99.0000 m\n2.0000 98.0000 l\n"},  // € is not
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string buf;
    // The 100 is the height to flip against, so "M 10 20" comes out at y 100 - 20 = 80.
    const bool drew = emit_svg_path(buf, c.d, 100);
    EXPECT_EQ(buf, c.ops) << c.d;
    // The return value tells the caller whether there is a path to paint. For data like "h 5 v 5"
    // the stamp code then writes no colours either.
    EXPECT_EQ(drew, !buf.empty()) << c.d;
  }
}

// The output is never scanned again, so a field value that looks like a placeholder is shown as it
// is and cannot set off further replacement.
TEST(FillPlaceholders, ReplacesFieldsThenNameInOnePass) {
  const std::unordered_map<std::string, std::string> fields = {
      {"amount", "42"}, {"who", "{{amount}}"}, {"dollar", "$&"}, {"empty", ""}};
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"{{name}}: {{amount}}", "Paid: 42"},
      {"{{missing}} {{amount}}", "{{missing}} 42"},
      {"by {{who}}", "by {{amount}}"},  // an inserted value is not scanned again
      {"{{dollar}}", "$&"},
      {"[{{empty}}]", "[]"},
      {"{{{amount}}}", "{42}"},
      {"{{amount", "{{amount"},
      {"", ""},
  };
  // In "{{{amount}}}" the key at the first brace would be "{amount", which is unknown, so that
  // brace is copied. The scan moves on by one, finds {{amount}} and leaves the last brace: "{42}".
  for (const auto& c : cases) EXPECT_EQ(fill_placeholders(c.text, fields, "Paid"), c.shown) << c.text;

  // A field called "name" wins over the template name.
  EXPECT_EQ(fill_placeholders("{{name}}", {{"name", "field"}}, "Paid"), "field");
}

// Ending a key at the first "}}" is not enough when keys hold braces themselves. In "{{a}}}" both
// "a" and "a}" fit, and the longer one wins, giving "A1" and not "A}".
TEST(FillPlaceholders, KeysThatHoldBracesAndManyFieldsKeepTheRule) {
  // Keys the next "}}" cannot end are still found, and the longest matching key wins.
  const std::unordered_map<std::string, std::string> fields = {
      {"a", "A"}, {"a}", "A1"}, {"a}}b", "A2"}, {"}", "B"}, {"", "E"}};
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"{{a}}", "A"},    {"{{a}}}", "A1"}, {"{{a}}b}}", "A2"}, {"{{}}}", "B"},
      {"{{}}", "E"},     {"{{a}}c}}", "Ac}}"},
  };
  // "{{a}}c}}" shows the other side: "a}}c" is not a key, so the shorter "a" is used and "c}}"
  // stays as text.
  for (const auto& c : cases) EXPECT_EQ(fill_placeholders(c.text, fields, "N"), c.shown) << c.text;

  // Many fields and many placeholders: the result is built piece by piece in one pass.
  std::unordered_map<std::string, std::string> many;
  std::string text, shown;
  for (int i = 0; i < 20000; ++i) {
    many["k" + std::to_string(i)] = "v" + std::to_string(i);
    // The "{{" after each placeholder opens nothing by itself and runs into the next one, as in
    // "{{{{k1}}". It must stay in the result without hiding the real placeholder behind it.
    text += "{{k" + std::to_string(i) + "}}{{";
    shown += "v" + std::to_string(i) + "{{";
  }
  EXPECT_EQ(fill_placeholders(text, many, "N"), shown);
  // filled_length must agree with fill_placeholders on the same input. With SIZE_MAX as the limit
  // it counts to the end, here 148,890 bytes.
  EXPECT_EQ(filled_length(text, many, "N", SIZE_MAX), shown.size());
  // Counting stops once past the limit.
  const size_t counted = filled_length(text, many, "N", 100);
  // The count may pass the limit by the piece being added, so a caller can only rely on it being
  // above 100, not on the exact value. Staying below 200 shows that it did not run through the
  // whole text.
  EXPECT_GT(counted, 100u);
  EXPECT_LT(counted, 200u);
}

// The box keeps its centre when turned. For 200 × 80 at 90 degrees the sides swap to 80 × 200
// around (100, 40), which gives x from 60 to 140 and y from -60 to 140.
TEST(StampBbox, TurnedStampsGetTheirTurnedBounds) {
  // Without a turn the sizes are passed on untouched, so an exact comparison holds, and a rotation
  // of 0 equals none.
  EXPECT_EQ(stamp_bbox(200, 80, std::nullopt), (Box{0, 0, 200, 80}));
  EXPECT_EQ(stamp_bbox(200, 80, 0.0), (Box{0, 0, 200, 80}));
  const Box quarter = stamp_bbox(200, 80, 90.0);
  EXPECT_NEAR(quarter.x0, 60, 1e-9);
  EXPECT_NEAR(quarter.y0, -60, 1e-9);
  EXPECT_NEAR(quarter.x1, 140, 1e-9);
  EXPECT_NEAR(quarter.y1, 140, 1e-9);
  // The direction does not change the bounds: -30 gives the same 213.205 × 169.282 box as +30, so
  // sine and cosine must count by their absolute values. A plain negative sine would shrink the
  // box.
  const Box thirty = stamp_bbox(200, 80, -30.0);
  const double bw = 200 * std::cos(M_PI / 6) + 80 * 0.5, bh = 200 * 0.5 + 80 * std::cos(M_PI / 6);
  EXPECT_NEAR(thirty.x0, (200 - bw) / 2, 1e-9);
  EXPECT_NEAR(thirty.y1, (80 + bh) / 2, 1e-9);
}

}  // namespace
}  // namespace pdf_engine::annotate
