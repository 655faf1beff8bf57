// What the user places is what the PDF shows: every default template, one template with every
// element kind and text in many scripts, a turned one and one of the fallback faces, is placed
// on a page in the running app, its preview is captured from the test display, the document is
// saved, and the saved page is rendered by PDFium at the same scale. The two pictures of each
// stamp are aligned (a shift of at most two pixels) and compared pixel by pixel. Both pictures
// and their difference are kept in tests/output/fidelity/ (ID.preview.png, ID.pdf.png,
// ID.diff.png).
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cctype>
#include <cmath>
#include <iostream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/picture_compare.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;
namespace pictures = e2e::pictures;

e2e::App& app() { return e2e::shared_app(); }

// At 200 % every stamp placed by a click lands on whole pixels (x = px / 2 − width / 2 points),
// so neither picture is shifted by a fraction of a pixel.
constexpr double kZoom = 2;

// A template with every element kind, texts in many scripts, fonts and alignments, and a field
// whose value is typed in another script.
const char* kScriptsTemplate = R"({
  "id": "scripts", "name": "Scripts", "color": "#336699", "rotation": null,
  "width": 240, "height": 150,
  "fields": [{"key": "who", "label": "Who", "field_type": "text", "default_value": ""}],
  "elements": [
    {"type": "rect", "x": 2, "y": 2, "w": 236, "h": 146, "fill": "#eef3fa", "stroke": "#336699",
     "strokeWidth": 2, "cornerRadius": 8},
    {"type": "ellipse", "cx": 205, "cy": 30, "rx": 22, "ry": 16, "fill": null, "stroke": "#aa3322",
     "strokeWidth": 2},
    {"type": "line", "x1": 10, "y1": 58, "x2": 170, "y2": 58, "stroke": "#336699", "strokeWidth": 1.5},
    {"type": "path", "d": "M 186 70 L 196 82 L 226 56", "fill": null, "stroke": "#228833",
     "strokeWidth": 3},
    {"type": "image", "x": 204, "y": 112, "w": 12, "h": 12,
     "src": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAAkklEQVR42o3TywnAMAwE0S3FJaiklOySomDIx7G1A4tO4t1GrbUeUS+OXi8R5Z+1rJJX47W2rPJAtWWVD1RYVpmhnWWVBbS0rLKG/pZVttBkWaWC3pZVDHRbVvHQsKxyQaQj0qNIR6RHkY5IjyIdkR5FOiI9inREehTpiPQo0hHpUaQj0qNIR6RHkY5IjyIdkR5PEB+2n87QgPoAAAAASUVORK5CYII="},
    {"type": "text", "x": 10, "y": 10, "content": "Łukasz Dvořák", "fontSize": 14,
     "fontFamily": "Helvetica-Bold", "color": "#1a1a66"},
    {"type": "text", "x": 10, "y": 32, "content": "Дмитрий · Ελένη", "fontSize": 13,
     "fontFamily": "Times-Roman", "color": "#000000"},
    {"type": "text", "x": 170, "y": 64, "content": "محمد علي", "fontSize": 14,
     "fontFamily": "Helvetica", "color": "#000000", "align": "right"},
    {"type": "text", "x": 95, "y": 84, "content": "דוד לוי · अनुराग", "fontSize": 13,
     "fontFamily": "Helvetica", "color": "#553300", "align": "center"},
    {"type": "text", "x": 10, "y": 104, "content": "สมชาย 王小明 김민준", "fontSize": 13,
     "fontFamily": "Courier", "color": "#000000"},
    {"type": "text", "x": 10, "y": 126, "content": "{{who}}", "fontSize": 12,
     "fontFamily": "Poppins-Bold", "color": "#aa3322"}
  ]
})";

// A turned stamp: the template is turned by atan(3/4) (cosine 4/5, sine 3/5), so its turned
// outline is 150 × 130 points and lands on whole pixels like the others. It holds Latin and
// Cyrillic text, a text turned again on its own, and a 4 × 4 picture shown nine times its size
// (smoothed on screen and in the PDF).
const char* kTurnedTemplate = R"({
  "id": "turned", "name": "Turned", "color": "#aa3322", "rotation": 36.86989765,
  "width": 150, "height": 50, "fields": [],
  "elements": [
    {"type": "rect", "x": 2, "y": 2, "w": 146, "h": 46, "fill": null, "stroke": "#aa3322",
     "strokeWidth": 2, "cornerRadius": 4},
    {"type": "image", "x": 7, "y": 7, "w": 36, "h": 36,
     "src": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAHUlEQVR42mM4IScnZ3PiwwkRuQU2DBAKIsSAUwYAB2ITsYSJSCcAAAAASUVORK5CYII="},
    {"type": "text", "x": 50, "y": 9, "content": "TURNED Повёрнут", "fontSize": 10,
     "fontFamily": "Helvetica-Bold", "color": "#aa3322"},
    {"type": "text", "x": 96, "y": 27, "content": "Zoë · 東京", "fontSize": 11,
     "fontFamily": "Times-Roman", "color": "#000000", "align": "center", "rotation": -8}
  ]
})";

// Characters the standard faces lack, in styles where the web view would slant, embolden or
// pick another face than the PDF writer: an oblique line with Hebrew and Arabic (the writer's
// faces for them are upright), a bold serif line with Thai and Japanese (serif faces), a bold
// oblique Courier line with Cyrillic, Chinese and a star (the monospaced CJK face).
const char* kFacesTemplate = R"({
  "id": "faces", "name": "Faces", "color": "#1a1a66", "rotation": null,
  "width": 240, "height": 45, "fields": [],
  "elements": [
    {"type": "text", "x": 6, "y": 3, "content": "Shalom · שלום עליכם · محمد علي", "fontSize": 11,
     "fontFamily": "Helvetica-Oblique", "color": "#1a1a66"},
    {"type": "text", "x": 120, "y": 17, "content": "สมชาย · 東京 · Ελένη", "fontSize": 11,
     "fontFamily": "Times-Bold", "color": "#226633", "align": "center"},
    {"type": "text", "x": 234, "y": 31, "content": "Дмитрий · 王小明 ★", "fontSize": 10,
     "fontFamily": "Courier-BoldOblique", "color": "#000000", "align": "right"}
  ]
})";

// Field values the dialogs offer when a stamp is placed (remembered values), some in scripts the
// standard fonts cannot show.
const char* kFieldValues = R"({
  "reference": "INV-2041", "approver": "Łukasz Dvořák", "initials": "王小明",
  "reviewer": "Ελένη Παπαδοπούλου", "signatory": "Дмитрий Иванов", "who": "Renée · שלום"
})";

struct Placed {
  std::string id, name;
  // The palette card's test id: "stamp-" + the name in lower case, white space as "-".
  std::string card() const {
    std::string id = "stamp-";
    for (char c : name) id += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return by_test_id(id);
  }
};

// Scrolls the viewer so that the page point (page pixels from its top-left corner) is in the
// middle of what it shows, and returns where that point is on the page now.
std::pair<double, double> bring_into_view(double px, double py) {
  app().eval(
      "const c = document.querySelector('[data-testid=\"viewer-canvas\"]');"
      "const p = document.querySelector('[data-testid=\"page-container\"]').getBoundingClientRect();"
      "const v = c.getBoundingClientRect();"
      "c.scrollLeft += p.left + " + std::to_string(px) + " - (v.left + v.width / 2);"
      "c.scrollTop += p.top + " + std::to_string(py) + " - (v.top + v.height / 2);"
      "return null");
  const Rect page = query(by_test_id("page-container"));
  return {page.x + px, page.y + py};
}

// Arms the template with a real click on its card and clicks the page so that the stamp's
// bottom edge is centred on the page point (in points from the page's top-left corner).
void place(const Offset& o, const Placed& t, double x_pt, double bottom_pt, size_t count_after) {
  // Placing a stamp remembers that template's values only, so all are offered again each time.
  app().invoke("save_field_values", Json{{"values", Json::parse(kFieldValues)}});
  app().eval("document.querySelector(" + js_string(t.card()) +
             ").scrollIntoView({block: 'center'}); return null");
  click(o, t.card());
  ASSERT_TRUE(wait_until("document.querySelector('.armed-hint')?.textContent === " +
                         js_string("Click page to place: " + t.name)))
      << t.id;
  const auto [cx, cy] = bring_into_view(x_pt * kZoom, bottom_pt * kZoom);
  click_at(o, cx, cy);
  // A template with fields asks for their values first; the remembered ones are offered.
  const std::string dialog = "document.querySelector('[data-testid=\"place-stamp\"]') !== null";
  ASSERT_TRUE(wait_until(dialog + " || document.querySelectorAll('.stamp-overlay').length === " +
                         std::to_string(count_after)))
      << t.id;
  if (app().eval("return " + dialog) == true) {
    // The remembered values arrive after the dialog opens; every field has one.
    ASSERT_TRUE(wait_until("[...document.querySelectorAll('input[data-testid^=\"field-\"]')]"
                           ".every(i => i.value !== '')"))
        << t.id;
    xdotool("key Return");
    ASSERT_TRUE(wait_for(by_test_id("place-stamp"), false)) << t.id;
  }
  ASSERT_TRUE(wait_until("document.querySelectorAll('.stamp-overlay').length === " +
                         std::to_string(count_after)))
      << t.id;
}

// The screen's pixels (the whole test display).
pictures::Raster screenshot(const std::filesystem::path& dir) {
  const auto file = dir / "screen.png";
  std::string out;
  EXPECT_EQ(e2e::run("import -display " + e2e::shared_display().name() + " -window root " +
                         e2e::quote(file),
                     &out),
            0)
      << out;
  return pictures::read_picture(file);
}

TEST(Fidelity, EveryTemplatePreviewMatchesThePdfPdfiumDraws) {
  const auto work = app().work_dir();
  const auto source = work / "page.pdf";
  const auto saved = work / "page-stamped.pdf";
  const auto artefacts = e2e::artefact_path("fidelity");
  std::filesystem::create_directories(artefacts);
  fixtures::write_blank_pdf(source, 1);

  // The template with every element kind, and the turned one.
  app().invoke("save_stamp_template", Json{{"template", Json::parse(kScriptsTemplate)}});
  app().invoke("save_stamp_template", Json{{"template", Json::parse(kTurnedTemplate)}});
  app().invoke("save_stamp_template", Json{{"template", Json::parse(kFacesTemplate)}});
  app().eval("await window.__tutorial_reload_stamps(); return null");
  std::vector<Placed> templates;
  for (const Json& t : app().invoke("get_stamps")) templates.push_back({t.at("id"), t.at("name")});
  ASSERT_GE(templates.size(), 13u);
  ASSERT_TRUE(wait_for(by_test_id("stamp-scripts")));
  ASSERT_TRUE(wait_for(by_test_id("stamp-turned")));
  ASSERT_TRUE(wait_for(by_test_id("stamp-faces")));

  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(source.string()) + ")");
  ASSERT_TRUE(info.is_object() && info.value("page_count", 0) == 1) << info.dump();
  ASSERT_TRUE(wait_for(by_test_id("page-container")));
  app().eval(
      "const el = document.querySelector('[data-testid=\"zoom-slider\"]');"
      "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, '" +
      std::to_string(kZoom) + "');"
      "el.dispatchEvent(new Event('input', {bubbles: true})); return null");
  ASSERT_TRUE(wait_until("document.querySelector('.page-image')?.naturalWidth === 1224"));
  const Offset o = measure_offset();

  // Two columns of stamps, 120 points a row; in the last row the tall template with every kind
  // and the turned one (its outline 650-780 points from the top), the one of fallback faces
  // just above that (602-647).
  size_t placed = 0, slot = 0;
  for (const Placed& t : templates) {
    double x, bottom;
    if (t.id == "scripts") {
      x = 160, bottom = 780;
    } else if (t.id == "turned") {
      x = 452, bottom = 740;
    } else if (t.id == "faces") {
      x = 452, bottom = 647;
    } else {
      x = slot % 2 == 0 ? 160 : 452, bottom = 120 + 120.0 * double(slot / 2);
      ++slot;
    }
    place(o, t, x, bottom, ++placed);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(placed, templates.size());

  // Nothing selected (Escape on the selected stamp), hovered or focused; the web fonts have
  // loaded.
  app().eval("document.querySelector('.stamp-overlay.selected')?.focus(); return null");
  xdotool("key Escape");
  ASSERT_TRUE(wait_until("document.querySelectorAll('.stamp-overlay.selected').length === 0"));
  xdotool("mousemove 2 2");
  app().eval("document.activeElement?.blur(); await document.fonts.ready; return null");
  ASSERT_EQ(app().eval("return document.querySelectorAll('.stamp-overlay.selected').length"), 0);

  // The preview of each stamp, from the screen, and where it is on the page (page pixels).
  struct Shot {
    Placed t;
    pictures::Raster preview;
    int page_x = 0, page_y = 0;
  };
  std::vector<Shot> shots;
  for (const Placed& t : templates) {
    const std::string overlay = "[aria-label=" + js_string("Stamp " + t.name) + "]";
    app().eval("document.querySelector(" + js_string(overlay) +
               ").scrollIntoView({block: 'center', inline: 'center'}); return null");
    std::this_thread::sleep_for(250ms);
    const Rect svg = query(overlay + " svg");
    const Rect page = query(by_test_id("page-container"));
    fixtures::TempDir dir;
    const pictures::Raster screen = screenshot(dir.path());
    const int left = int(std::lround(svg.x)), top = int(std::lround(svg.y));
    shots.push_back({t,
                     pictures::crop(screen, left + o.dx, top + o.dy, int(std::lround(svg.width)),
                                    int(std::lround(svg.height))),
                     int(std::lround(svg.x - page.x)), int(std::lround(svg.y - page.y))});
  }

  // Save through the scripted dialog: one stamp annotation per placed stamp.
  app().answer_dialogs({saved.string()});
  click(o, by_test_id("save-as"));
  ASSERT_TRUE(wait_for_file(saved));
  ASSERT_TRUE(wait_until("!document.querySelector('[data-testid=\"save-as\"]').disabled"));
  {
    QPDF pdf;
    pdf.processFile(saved.string().c_str());
    QPDFObjectHandle annots =
        QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(size_t(annots.getArrayNItems()), templates.size());
  }

  // The saved page through PDFium at the zoom's scale.
  const auto rendered = work / "page-stamped.png";
  std::string out;
  ASSERT_EQ(e2e::run(e2e::quote(e2e::app_executable()) + " render " + e2e::quote(saved) +
                         " --page 1 --scale " + std::to_string(kZoom) + " -o " + e2e::quote(rendered),
                     &out),
            0)
      << out;
  const pictures::Raster page = pictures::read_picture(rendered);
  ASSERT_EQ(page.width, 1224);

  // A pixel differs when a channel differs by more than a quarter of its range: two rasterisers
  // (the web view's and PDFium's) shade the same anti-aliased edge within that, a glyph or an
  // edge that is not where the other picture has it differs by more.
  constexpr int kTolerance = 64;
  // How many inked pixels may differ. Measured when preview and PDF agree: 3-8 % for the
  // default templates and the turned one (7.5 %), 12 % for the one in many scripts; all of it is single-pixel fringes
  // along glyph and stroke edges (see the .diff.png pictures), more where glyphs are small and
  // many (9-point dates, the CJK, Thai and Devanagari fallback faces, which PDFium draws a
  // little heavier). A real drift is far above this: before the preview set text on the PDF's
  // baseline and with the PDF's unkerned advances, 17-35 % differed; the same agreeing pair
  // compared one pixel apart differs by 10-43 %.
  constexpr double kLatinShare = 0.10, kScriptsShare = 0.16;
  // The fallback faces' template is small text only, a third of it CJK (which PDFium draws
  // heavier): 17 % measured. With the installed faces found by name, the web view slanted the
  // Hebrew and Arabic of the oblique line and drew the bold Times line's Japanese, Courier's
  // Chinese and the star in other faces: 37 % differed.
  constexpr double kFacesShare = 0.22;
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.t.id);
    const pictures::Difference d =
        pictures::compare(s.preview, page, s.page_x, s.page_y, kTolerance, 2);
    const pictures::Raster pdf =
        pictures::crop(page, s.page_x + d.dx, s.page_y + d.dy, s.preview.width, s.preview.height);
    pictures::write_png(s.preview, artefacts / (s.t.id + ".preview.png"));
    pictures::write_png(pdf, artefacts / (s.t.id + ".pdf.png"));
    pictures::write_png(pictures::difference_picture(s.preview, pdf, kTolerance),
                        artefacts / (s.t.id + ".diff.png"));
    // The preview was drawn at all: a stamp's worth of ink.
    EXPECT_GT(d.inked, 500);
    std::cout << "[fidelity] " << s.t.id << ": " << d.differing << " of " << d.inked
              << " inked pixels differ (" << 100.0 * d.share() << " %), shift " << d.dx << ","
              << d.dy << "\n";
    EXPECT_LT(d.share(), s.t.id == "scripts" ? kScriptsShare
                         : s.t.id == "faces" ? kFacesShare
                                             : kLatinShare);
    EXPECT_EQ(d.dx, 0);
    EXPECT_EQ(d.dy, 0);
  }
}

}  // namespace
