// The window at its smallest: it tells the window manager how small it may be made, the page
// inside never lays out smaller than that, and at that size the header and the page toolbar
// stand on one line each with every control whole (the toolbar's Fit width, Fit page and 100%
// in its "…" menu). Checked on the screen's pixels; the screenshots are kept in tests/output.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "e2e/screen.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

using e2e::artefact_path;

std::string display() { return "DISPLAY=" + e2e::shared_display().name(); }

// The app's top-level window: the one of its windows that carries a minimum-size hint, with
// that minimum. Empty id when none does.
struct Toplevel {
  std::string id;
  int min_width = 0, min_height = 0;
};

Toplevel find_toplevel() {
  std::string ids;
  EXPECT_EQ(e2e::run(display() + " xdotool search --pid " + std::to_string(app().process().pid()), &ids), 0) << ids;
  std::istringstream lines(ids);
  const std::regex min_size("minimum size: (\\d+) by (\\d+)");
  for (std::string id; std::getline(lines, id);) {
    if (id.empty()) continue;
    std::string hints;
    if (e2e::run(display() + " xprop -id " + id + " WM_NORMAL_HINTS", &hints) != 0) continue;
    std::smatch m;
    if (std::regex_search(hints, m, min_size)) return {id, std::stoi(m[1]), std::stoi(m[2])};
  }
  return {};
}

void resize(const Toplevel& w, int width, int height) {
  xdotool("windowsize " + w.id + " " + std::to_string(width) + " " + std::to_string(height));
}

// Opens a long blank document (so the page indicator reads "1 / 120") with one stamp placed.
class SmallestWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto source = app().work_dir() / "long.pdf";
    fixtures::write_blank_pdf(source, 120);
    ASSERT_TRUE(app().eval("return !!(await window.__tutorial_open_file(" + js_string(source.string()) +
                           "))") == true);
    ASSERT_TRUE(wait_for(by_test_id("page-container")));
  }
};

// The window manager learns the minimum; a window made smaller still lays the page out at it.
TEST_F(SmallestWindow, TheWindowHasAMinimumSize) {
  const Toplevel w = find_toplevel();
  ASSERT_FALSE(w.id.empty()) << "no window of the app carries a minimum size";
  // The page's own minimum (640 × 480) plus the menu bar above it.
  EXPECT_EQ(w.min_width, 640);
  EXPECT_GE(w.min_height, 480);
  EXPECT_LE(w.min_height, 540);

  resize(w, 400, 300);
  std::this_thread::sleep_for(500ms);
  const Json size = app().eval("return [window.innerWidth, window.innerHeight]");
  EXPECT_GE(size.at(0).get<int>(), 640) << size.dump();
  EXPECT_GE(size.at(1).get<int>(), 480) << size.dump();
}

// At exactly the minimum: one line each for the header and the toolbar, every control whole
// and inside its bar, the page's edge between the side panels; Fit width, Fit page and 100%
// reached through the "…" menu with the real pointer.
TEST_F(SmallestWindow, EverythingFitsAtTheSmallestSize) {
  const Toplevel w = find_toplevel();
  ASSERT_FALSE(w.id.empty());
  resize(w, w.min_width, w.min_height);
  ASSERT_TRUE(wait_until("window.innerWidth === 640")) << app().eval("return window.innerWidth").dump();
  ASSERT_TRUE(wait_until("window.innerHeight >= 480"));
  app().eval("document.querySelector(" + js_string(by_test_id("zoom-actual")) + ").click(); return null");
  ASSERT_TRUE(wait_until("document.querySelector('.zoom-label')?.textContent.includes('100%')"));

  // Nothing in the two bars runs past their ends or onto a second line.
  const Json bars = app().eval(
      "const out = {};"
      "for (const sel of ['.app-header', '.header-actions', '.viewer-toolbar']) {"
      "  const el = document.querySelector(sel);"
      "  out[sel] = [el.scrollWidth, el.clientWidth, el.getBoundingClientRect().height]; }"
      "return out;");
  for (const auto& [sel, v] : bars.items()) {
    EXPECT_LE(v.at(0).get<double>(), v.at(1).get<double>()) << sel << " overflows: " << v.dump();
  }
  EXPECT_LT(bars.at(".viewer-toolbar").at(2).get<double>(), 44) << "the toolbar is one line";
  const Json outside = app().eval(
      "const bars = ['.app-header', '.viewer-toolbar'].map(s => document.querySelector(s));"
      "const bad = [];"
      "for (const bar of bars) {"
      "  const b = bar.getBoundingClientRect();"
      "  for (const el of bar.querySelectorAll('button, input, .page-indicator, .zoom-label, .signed-badge')) {"
      "    const r = el.getBoundingClientRect();"
      "    if (r.width === 0) continue;"  // hidden at this width
      "    if (r.left < b.left || r.right > b.right || r.top < b.top || r.bottom > b.bottom)"
      "      bad.push([el.dataset.testid ?? el.className, r.left, r.right, r.top, r.bottom]); } }"
      "return bad;");
  EXPECT_EQ(outside, Json::array()) << "controls cut off at the bars' ends";
  // Every header button's label on one line: all of them as tall as the one-word "⚙".
  const Json tall = app().eval(
      "const h = document.querySelector('[data-testid=\"settings\"]').getBoundingClientRect().height;"
      "return [...document.querySelectorAll('.header-actions .btn')]"
      "  .filter(b => b.getBoundingClientRect().height > h + 1).map(b => b.textContent);");
  EXPECT_EQ(tall, Json::array()) << "header buttons broken over two lines";
  for (const char* hidden : {"zoom-fit-width", "zoom-fit-page", "zoom-actual"}) {
    EXPECT_EQ(query(by_test_id(hidden)).width, 0) << hidden << " gives way to the … menu";
  }

  const Offset o = measure_offset();
  xdotool("mousemove 5 5");
  std::this_thread::sleep_for(400ms);
  const fixtures::Raster shot = e2e::screen::grab(artefact_path("layout-minimum.png"));
  // The "…" button is drawn: its icon stands out from the button's face.
  const Rect more = query(by_test_id("zoom-more"));
  ASSERT_GT(more.width, 10);
  EXPECT_GT(e2e::screen::contrast(shot, o.dx + static_cast<int>(more.x) + 3, o.dy + static_cast<int>(more.y) + 3,
                                  o.dx + static_cast<int>(more.x + more.width) - 3,
                                  o.dy + static_cast<int>(more.y + more.height) - 3),
            3);
  // Across the toolbar's row, past its last control and up to the window's edge: only the
  // toolbar's own background (nothing drawn there, nothing cut).
  const Rect bar = query(".viewer-toolbar");
  const int row = o.dy + static_cast<int>(more.cy());
  const uint8_t* bg = shot.at(o.dx + static_cast<int>(more.x + more.width) + 4, row);
  int other = 0;
  for (int x = o.dx + static_cast<int>(more.x + more.width) + 4; x < o.dx + static_cast<int>(bar.x + bar.width) - 1; x++) {
    const uint8_t* p = shot.at(x, row);
    other += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6;
  }
  EXPECT_EQ(other, 0) << "the toolbar ends with the … button";
  // The page starts between the side panels: white just inside its left edge.
  const Rect page = query(by_test_id("page-container"));
  const Rect rail = query(".thumbnail-rail");
  EXPECT_GE(page.x, rail.x + rail.width);
  const uint8_t* inside = shot.at(o.dx + static_cast<int>(std::ceil(page.x)) + 3, o.dy + static_cast<int>(page.y) + 40);
  EXPECT_TRUE(inside[0] >= 253 && inside[1] >= 253 && inside[2] >= 253) << "the page's left edge shows";

  // Fit width through the menu, with the real pointer: the page then fills the canvas's width.
  click(o, by_test_id("zoom-more"));
  if (!wait_for(by_test_id("zoom-more-menu"))) click(o, by_test_id("zoom-more"));
  ASSERT_TRUE(wait_for(by_test_id("zoom-more-menu")));
  const Rect menu = query(by_test_id("zoom-more-menu"));
  EXPECT_LE(menu.x + menu.width, 640) << "the menu stands inside the window";
  EXPECT_GE(menu.x, 0);
  std::this_thread::sleep_for(200ms);
  e2e::screen::grab(artefact_path("layout-minimum-menu.png"));
  click(o, by_test_id("zoom-more-fit-width"));
  ASSERT_TRUE(wait_for(by_test_id("zoom-more-menu"), false));
  ASSERT_TRUE(wait_until("!document.querySelector('.zoom-label').textContent.includes('100%')"));
  const Rect fitted = query(by_test_id("page-container"));
  const Rect canvas = query(by_test_id("viewer-canvas"));
  EXPECT_LT(fitted.width, page.width) << "the page narrowed to the canvas's width";
  EXPECT_GE(fitted.x, canvas.x);
  EXPECT_LE(fitted.x + fitted.width, canvas.x + canvas.width);
  EXPECT_GE(fitted.width, canvas.width - 60) << "less the canvas's padding and scroll bar";

  // And back to 100% the same way.
  click(o, by_test_id("zoom-more"));
  ASSERT_TRUE(wait_for(by_test_id("zoom-more-menu")));
  click(o, by_test_id("zoom-more-actual"));
  ASSERT_TRUE(wait_until("document.querySelector('.zoom-label').textContent.includes('100%')"));
  EXPECT_NEAR(query(by_test_id("page-container")).width, 612, 1);
}

// A disabled header button (nothing placed yet) still explains itself when the pointer rests
// on it, with the page's tooltip standing inside the smallest window.
TEST_F(SmallestWindow, ADisabledButtonStillShowsItsTooltip) {
  const Toplevel w = find_toplevel();
  ASSERT_FALSE(w.id.empty());
  resize(w, w.min_width, w.min_height);
  ASSERT_TRUE(wait_until("window.innerWidth === 640"));
  ASSERT_EQ(app().eval("return document.querySelector('[data-testid=\"stamp-other-files\"]').disabled"), true);
  const Offset o = measure_offset();
  xdotool("mousemove 5 5");
  ASSERT_TRUE(wait_for("[role=\"tooltip\"]", false));
  const Rect b = query(by_test_id("stamp-other-files"));
  xdotool("mousemove " + screen_point(o, b.cx(), b.cy()));
  ASSERT_TRUE(wait_for("[role=\"tooltip\"]"));
  EXPECT_EQ(app().eval("return document.querySelector('[role=\"tooltip\"]').textContent"),
            "Apply the stamps placed here to other PDF files");
  const Rect tip = query("[role=\"tooltip\"]");
  EXPECT_GE(tip.x, 0);
  EXPECT_LE(tip.x + tip.width, 640);
  xdotool("mousemove 5 5");
  ASSERT_TRUE(wait_for("[role=\"tooltip\"]", false));
}

// The tallest dialogs in the smallest window stand inside it; what does not fit scrolls inside
// the dialog, so its last button can be brought into view and pressed.
TEST_F(SmallestWindow, DialogsStandInsideTheSmallestWindow) {
  const Toplevel w = find_toplevel();
  ASSERT_FALSE(w.id.empty());
  resize(w, w.min_width, w.min_height);
  ASSERT_TRUE(wait_until("window.innerWidth === 640"));
  const Offset o = measure_offset();
  struct Case {
    const char* item;    // the ⚙ menu's entry, by its text
    const char* dialog;  // the dialog's test id
    const char* last;    // a selector for its last button
  };
  for (const Case& c : {Case{"Settings…", "settings-dialog", "[data-testid=\"settings-save\"]"},
                        Case{"Send Feedback", "feedback-dialog", ".dialog-actions button:last-child"}}) {
    SCOPED_TRACE(c.dialog);
    click(o, by_test_id("settings"));
    ASSERT_TRUE(wait_for(".settings-menu"));
    app().eval("[...document.querySelectorAll('.settings-item')].find(b => b.textContent === " +
               js_string(c.item) + ").click(); return null");
    ASSERT_TRUE(wait_for(by_test_id(c.dialog)));
    std::this_thread::sleep_for(300ms);
    const Rect box = query(".dialog-box");
    const double height = app().eval("return window.innerHeight").get<double>();
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.y + box.height, height);
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.width, 640);
    e2e::screen::grab(artefact_path(std::string("layout-minimum-") + c.dialog + ".png"));
    // Its last button, scrolled to within the dialog, is what the pointer meets there.
    app().eval("document.querySelector('.dialog-box " + std::string(c.last) +
               "').scrollIntoView({block: 'nearest'}); return null");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(app().eval("const b = document.querySelector('.dialog-box " + std::string(c.last) +
                         "'); const r = b.getBoundingClientRect();"
                         "return r.bottom <= window.innerHeight && "
                         "document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)?.closest('button') === b"),
              true);
    xdotool("key Escape");
    if (!wait_for(by_test_id(c.dialog), false)) {
      app().eval("document.querySelector('.dialog-overlay').dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));"
                 "document.querySelector('.dialog-overlay').click(); return null");
    }
    ASSERT_TRUE(wait_for(by_test_id(c.dialog), false));
  }
}

// The template editor in the smallest window: its canvas stands whole in its box, and its
// header's buttons are inside the window.
TEST_F(SmallestWindow, TheEditorFitsTheSmallestWindow) {
  const Toplevel w = find_toplevel();
  ASSERT_FALSE(w.id.empty());
  resize(w, w.min_width, w.min_height);
  ASSERT_TRUE(wait_until("window.innerWidth === 640"));
  const Offset o = measure_offset();
  click(o, by_test_id("create-stamp"));
  if (!wait_for(by_test_id("stamp-editor"))) click(o, by_test_id("create-stamp"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  std::this_thread::sleep_for(400ms);
  const Rect box = query(by_test_id("editor-canvas"));
  const Rect canvas = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  EXPECT_GE(canvas.width, 200) << "at least 100 %";
  EXPECT_GE(canvas.x, box.x);
  EXPECT_LE(canvas.x + canvas.width, box.x + box.width);
  EXPECT_LE(canvas.y + canvas.height, box.y + box.height);
  for (const char* id : {"editor-save", "editor-cancel"}) {
    const Rect b = query(by_test_id(id));
    EXPECT_GT(b.width, 0) << id;
    EXPECT_LE(b.x + b.width, 640) << id;
    EXPECT_LE(b.y + b.height, app().eval("return window.innerHeight").get<double>()) << id;
  }
  xdotool("mousemove 5 5");
  std::this_thread::sleep_for(300ms);
  e2e::screen::grab(artefact_path("editor-minimum.png"));
  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
}

}  // namespace
