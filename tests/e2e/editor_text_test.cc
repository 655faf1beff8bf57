// The template editor's canvas sets text as the stamp preview and the PDF do: a template with
// left, centred and right-aligned lines in several fonts and scripts, opened in the editor, is
// compared pixel by pixel with the same stamp saved and drawn by PDFium at the editor's zoom.
// The pictures are kept in tests/output/editor-text/ (canvas.png, pdf.png, diff.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/picture_compare.h"
#include "e2e/screen.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;
namespace pictures = e2e::pictures;

e2e::App& app() { return e2e::shared_app(); }

constexpr double kWidth = 240, kHeight = 90;

// Kerning pairs ("AV", "Wa") the canvas would tighten, a ligature pair ("fi"), accents,
// Cyrillic and Greek in the serif, Hebrew after Latin in Poppins.
const char* kElements = R"([
  {"type": "text", "x": 8, "y": 6, "content": "Final · Łódź", "fontSize": 16,
   "fontFamily": "Helvetica-Bold", "color": "#aa3322"},
  {"type": "text", "x": 120, "y": 29, "content": "Дмитрий Ελένη", "fontSize": 14,
   "fontFamily": "Times-Roman", "color": "#000000", "align": "center"},
  {"type": "text", "x": 232, "y": 50, "content": "AVAL Wares · fine 2041", "fontSize": 12,
   "fontFamily": "Helvetica", "color": "#1a1a66", "align": "right"},
  {"type": "text", "x": 8, "y": 70, "content": "Approved · דוד לוי", "fontSize": 12,
   "fontFamily": "Poppins-Bold", "color": "#226633"}
])";

// The extent of the solid ink (a channel below half) in rows [y0, y1) of `r`.
struct Ink {
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
};
Ink ink_in_rows(const pictures::Raster& r, int y0, int y1) {
  Ink ink;
  for (int y = std::max(0, y0); y < std::min(r.height, y1); ++y) {
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* p = r.at(x, y);
      if (std::min({p[0], p[1], p[2]}) >= 128) continue;
      ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
      ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
    }
  }
  return ink;
}

// What one template's canvas showed against the PDF.
struct Outcome {
  pictures::Difference d;
  std::vector<Ink> canvas_lines, pdf_lines;  // per band
  std::vector<double> line_shares;            // per band: share of its inked pixels differing
};

// Saves a template of `elements` (kWidth × kHeight), opens it in the editor, grabs the canvas
// from the screen, saves the same stamp onto a blank page, renders it with PDFium at the
// editor's zoom and compares the two; each band [band_tops[i], band_tops[i + 1]) (in points)
// is one line. Pictures go to tests/output/<name>/ (canvas.png, pdf.png, diff.png, screen.png).
void compare_with_pdf(const std::string& name, const Json& elements,
                      const std::vector<double>& band_tops, Outcome& outcome) {
  const std::string id = "custom_" + name;
  const Json t = {{"id", id}, {"name", name}, {"fields", Json::array()},
                  {"color", "#aa3322"}, {"width", kWidth}, {"height", kHeight},
                  {"rotation", nullptr}, {"elements", elements}};
  ASSERT_FALSE(app().invoke("save_stamp_template", {{"template", t}}).contains("__error"));
  app().eval("await window.__tutorial_reload_stamps(); return null");
  const std::string card = "stamp-" + name;
  ASSERT_TRUE(wait_for(by_test_id(card)));
  const Offset o = measure_offset();

  app().eval("document.querySelector('[data-testid=\"" + card + "\"] [aria-label=\"Edit stamp\"]')"
             ".click(); return null");
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"editor-canvas\"] canvas') !== null"));
  // The fallback faces are fetched when the canvas first draws their characters (the CJK one
  // is megabytes); the canvas draws again once they arrive.
  app().eval("await document.fonts.ready; return null");
  ASSERT_TRUE(wait_until("[...document.fonts].every(f => f.status !== 'loading')"));
  xdotool("mousemove 5 5");
  std::this_thread::sleep_for(500ms);
  // The editor opens at 300 %, or a smaller step of 0.5 when the window is small.
  const Rect stage = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  const double zoom = stage.width / kWidth;
  ASSERT_NEAR(zoom * 2, std::round(zoom * 2), 1e-3) << stage.width;
  ASSERT_NEAR(stage.height, kHeight * zoom, 0.5);
  ASSERT_EQ(app().eval("return document.querySelector('[data-testid=\"prop-fontSize\"]') === null"), true)
      << "nothing is selected (no transformer on the canvas)";

  const auto artefacts = e2e::artefact_path("editor-text" + std::string(name == "lines" ? "" : "-" + name));
  std::filesystem::create_directories(artefacts);
  const fixtures::Raster screen = e2e::screen::grab(artefacts / "screen.png");

  // The same stamp saved onto a blank page at (150, 300) and drawn by PDFium at the zoom.
  const auto work = app().work_dir();
  const auto source = work / (name + "-source.pdf");
  const auto out = work / (name + ".pdf");
  fixtures::write_blank_pdf(source, 1);
  app().answer_dialogs({out.string()});
  const Json stamp = {{"template_id", id}, {"template_name", name},
                      {"page_index", 0}, {"x", 150}, {"y", 300}, {"width", kWidth},
                      {"height", kHeight}, {"fields", Json::object()}, {"color", "#aa3322"},
                      {"elements", elements}, {"rotation", 0}};
  ASSERT_EQ(app().invoke("save_pdf", {{"sourcePath", source.string()}, {"stamps", {stamp}}}),
            (Json{{"ok", true}}));
  ASSERT_TRUE(wait_for_file(out));
  const auto rendered = work / (name + ".png");
  std::string log;
  ASSERT_EQ(e2e::run(e2e::quote(e2e::app_executable()) + " render " + e2e::quote(out) +
                         " --page 1 --scale " + std::to_string(zoom) + " -o " + e2e::quote(rendered),
                     &log),
            0)
      << log;
  const pictures::Raster page = pictures::read_picture(rendered);

  // Inside the canvas's grey outline (half a unit), on both sides.
  const int inset = int(std::ceil(zoom)) + 1;
  const int w = int(std::lround(kWidth * zoom)) - 2 * inset;
  const int h = int(std::lround(kHeight * zoom)) - 2 * inset;
  const pictures::Raster canvas =
      pictures::crop(screen, o.dx + int(std::lround(stage.x)) + inset,
                     o.dy + int(std::lround(stage.y)) + inset, w, h);
  const int page_x = int(std::lround(150 * zoom)) + inset;
  const int page_y = int(std::lround((792 - 300 - kHeight) * zoom)) + inset;

  constexpr int kTolerance = 64;
  outcome.d = pictures::compare(canvas, page, page_x, page_y, kTolerance, 2);
  const pictures::Difference& d = outcome.d;
  const pictures::Raster pdf = pictures::crop(page, page_x + d.dx, page_y + d.dy, w, h);
  pictures::write_png(canvas, artefacts / "canvas.png");
  pictures::write_png(pdf, artefacts / "pdf.png");
  pictures::write_png(pictures::difference_picture(canvas, pdf, kTolerance), artefacts / "diff.png");
  std::cout << "[editor text] " << name << ": " << d.differing << " of " << d.inked
            << " inked pixels differ (" << 100.0 * d.share() << " %), shift " << d.dx << ","
            << d.dy << " at zoom " << zoom << "\n";

  for (size_t i = 0; i + 1 < band_tops.size(); ++i) {
    const int y0 = int(std::lround(band_tops[i] * zoom)) - inset;
    const int y1 = int(std::lround(band_tops[i + 1] * zoom)) - inset;
    const Ink a = ink_in_rows(canvas, y0, y1), b = ink_in_rows(pdf, y0, y1);
    outcome.canvas_lines.push_back(a);
    outcome.pdf_lines.push_back(b);
    const int top = std::max(0, y0), rows = std::min(h, y1) - top;
    const double share =
        pictures::compare(pictures::crop(canvas, 0, top, w, rows), pdf, 0, top, kTolerance, 0).share();
    outcome.line_shares.push_back(share);
    std::cout << "[editor text] " << name << " line " << i + 1 << ": canvas x " << a.x0 << "-"
              << a.x1 << " y " << a.y0 << "-" << a.y1 << ", PDF x " << b.x0 << "-" << b.x1
              << " y " << b.y0 << "-" << b.y1 << ", " << 100.0 * share << " % differ\n";
  }

  // Nothing was changed: Cancel closes the editor (a discard question is answered if asked).
  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_until("!document.querySelector('[data-testid=\"stamp-editor\"]') || "
                         "document.querySelector('[data-testid=\"editor-discard-question\"]')"));
  if (app().eval("return !!document.querySelector('[data-testid=\"editor-discard-question\"]')") == true) {
    click(o, by_test_id("editor-discard"));
  }
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
}

// Each line's ink starts, ends, rises and falls within `px` pixels of where the PDF has it.
void expect_lines_agree(const Outcome& r, int px) {
  for (size_t i = 0; i < r.canvas_lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    const Ink& a = r.canvas_lines[i];
    const Ink& b = r.pdf_lines[i];
    ASSERT_GE(a.x1, a.x0) << "the canvas drew the line";
    ASSERT_GE(b.x1, b.x0) << "the PDF drew the line";
    EXPECT_LE(std::abs(a.x0 - b.x0), px);
    EXPECT_LE(std::abs(a.x1 - b.x1), px);
    EXPECT_LE(std::abs(a.y0 - b.y0), px);
    EXPECT_LE(std::abs(a.y1 - b.y1), px);
  }
}

TEST(EditorText, CanvasTextStandsWhereThePdfDrawsIt) {
  Outcome r;
  compare_with_pdf("lines", Json::parse(kElements), {2, 27, 48, 68, kHeight - 1}, r);
  if (HasFatalFailure()) return;
  // The same baseline (0.72 em below the line's top) and the same advances (unkerned; a centred
  // or right-aligned line is moved by its unkerned width). With the scene library's own text
  // drawing (its baseline, kerning, whole-pixel advances) the lines were up to 3 pixels lower,
  // the kerned "Final · Łódź" 3 pixels shorter, the right-aligned line starting 5 pixels late
  // and the Poppins and Hebrew line 20 pixels longer (at 250 %).
  expect_lines_agree(r, 1);

  // The canvas drew the four lines: thousands of inked pixels.
  EXPECT_GT(r.d.inked, 1500);
  // Pixel by pixel, only glyph edges differ where the web view and PDFium shade an edge
  // differently: measured 23 % of the inked pixels at 250 % (text only, so nearly every inked
  // pixel is an edge; see diff.png: one-pixel red fringes). Drawn by the scene library's own
  // text, 63 % differed.
  EXPECT_LT(r.d.share(), 0.32);
  EXPECT_EQ(r.d.dx, 0);
  EXPECT_EQ(r.d.dy, 0);
}

// Stamp text in Poppins and in the fallback faces is set as the PDF sets it: Poppins' kerning
// pairs ("AV", "To", "Wa") not tightened, a right-aligned Poppins line moved by its unkerned
// width, and characters the standard faces lack drawn with the very face (file, weight, slant)
// the PDF falls back on, upright where that face has no italic.
const char* kFallbackElements = R"([
  {"type": "text", "x": 8, "y": 6, "content": "AVATAR To Wavy", "fontSize": 16,
   "fontFamily": "Poppins-Bold", "color": "#aa3322"},
  {"type": "text", "x": 232, "y": 29, "content": "Type: WAVE LTA", "fontSize": 13,
   "fontFamily": "Poppins", "color": "#000000", "align": "right"},
  {"type": "text", "x": 8, "y": 50, "content": "Shalom · שלום עליכם", "fontSize": 12,
   "fontFamily": "Helvetica-Oblique", "color": "#1a1a66"},
  {"type": "text", "x": 120, "y": 70, "content": "محمد · สมชาย · 東京", "fontSize": 12,
   "fontFamily": "Times-Bold", "color": "#226633", "align": "center"}
])";

TEST(EditorText, PoppinsAndFallbackFacesStandWhereThePdfDrawsThem) {
  Outcome r;
  compare_with_pdf("faces", Json::parse(kFallbackElements), {2, 27, 48, 68, kHeight - 1}, r);
  if (HasFatalFailure()) return;
  // With the installed fallback faces found by name (no faces of the page's own), the Hebrew
  // of the oblique line was slanted by the web view and ended 4 pixels late, and 29 % of the
  // inked pixels differed; with the writer's faces served, 23 %.
  expect_lines_agree(r, 1);
  EXPECT_GT(r.d.inked, 1500);
  EXPECT_LT(r.d.share(), 0.27);
  // Line by line: measured 16, 42, 22 and 23 % (the thin regular Poppins line has the most
  // edges for its ink). A face of another design for a script shows here though the line's
  // extent agrees: Times-Bold's "東京" drawn in the sans CJK face (the canvas not drawn again
  // when the serif face arrived) made the last line 30 %.
  const double limits[] = {0.20, 0.46, 0.26, 0.26};
  ASSERT_EQ(r.line_shares.size(), std::size(limits));
  for (size_t i = 0; i < r.line_shares.size(); ++i) {
    EXPECT_LT(r.line_shares[i], limits[i]) << "line " << i + 1;
  }
  EXPECT_EQ(r.d.dx, 0);
  EXPECT_EQ(r.d.dy, 0);
}

}  // namespace
