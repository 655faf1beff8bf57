// The window at 900 × 600, as a small laptop screen shows it: the page stands whole between
// the side panels, the page toolbar keeps its place while the page number grows and a stamp is
// armed, tooltips stay inside the window and go when a dialog opens, and in the dark theme the
// thumbnails' page numbers are readable. Checked on the screen's pixels; the screenshots are
// kept in tests/output.
#include <gtest/gtest.h>

#include <cmath>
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

bool is_white(const uint8_t* p) { return p[0] >= 253 && p[1] >= 253 && p[2] >= 253; }

// Sets an input the way typing does for the page's components (value, then input and change).
void set_input(const std::string& test_id, const std::string& value) {
  const Json r = app().eval(
      "const el = document.querySelector(" + js_string(by_test_id(test_id)) +
      "); if (!el) return 'missing';"
      "const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : "
      "HTMLInputElement.prototype;"
      "Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, " + js_string(value) + ");"
      "el.dispatchEvent(new Event('input', {bubbles: true}));"
      "el.dispatchEvent(new Event('change', {bubbles: true})); return el.value;");
  ASSERT_EQ(r, value) << test_id;
}

// Clicks an input until it has the focus (without a window manager, the first click on the
// window may only focus the window).
void click_into(const Offset& o, const std::string& test_id) {
  const std::string focused = "document.activeElement?.dataset.testid === " + js_string(test_id);
  for (int i = 0; i < 3; i++) {
    click(o, by_test_id(test_id));
    if (wait_until(focused)) return;
  }
  ADD_FAILURE() << test_id << " never took the focus";
}

// The app's window (and the web view in it) made `width` × `height` pixels.
void resize_window(int width, int height) {
  std::string ids;
  ASSERT_EQ(e2e::run("DISPLAY=" + e2e::shared_display().name() + " xdotool search --pid " +
                         std::to_string(app().process().pid()),
                     &ids),
            0)
      << ids;
  std::istringstream lines(ids);
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) xdotool("windowsize " + id + " " + std::to_string(width) + " " + std::to_string(height));
  }
}

// Opens a long blank document in a 900 × 600 window at 100 %.
class SmallWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto source = app().work_dir() / "long.pdf";
    fixtures::write_blank_pdf(source, 120);
    ASSERT_TRUE(app().eval("return !!(await window.__tutorial_open_file(" + js_string(source.string()) +
                           "))") == true);
    ASSERT_TRUE(wait_for(by_test_id("page-container")));
    resize_window(900, 600);
    ASSERT_TRUE(wait_until("window.innerWidth === 900")) << app().eval("return window.innerWidth").dump();
    app().eval("document.querySelector(" + js_string(by_test_id("zoom-actual")) + ").click(); return null");
    ASSERT_TRUE(wait_until("document.querySelector('.zoom-label')?.textContent.includes('100%')"));
  }
};

TEST_F(SmallWindow, PageStandsWholeBetweenTheSidePanels) {
  std::this_thread::sleep_for(500ms);
  const Offset o = measure_offset();
  const Rect page = query(by_test_id("page-container"));
  const Rect palette = query(by_test_id("stamp-palette"));
  const Rect rail = query(".thumbnail-rail");
  EXPECT_NEAR(page.width, 612, 1) << "Letter at 100 %";
  EXPECT_GE(page.x, rail.x + rail.width);
  EXPECT_LE(page.x + page.width, palette.x);

  const fixtures::Raster shot = e2e::screen::grab(artefact_path("layout-900x600.png"));
  // Across the page's middle: white just inside both edges, the canvas just outside them.
  const int y = o.dy + static_cast<int>(page.y + 150);
  const int left = o.dx + static_cast<int>(std::ceil(page.x));
  const int right = o.dx + static_cast<int>(std::floor(page.x + page.width));
  ASSERT_LT(right + 8, shot.width);
  EXPECT_TRUE(is_white(shot.at(left + 3, y))) << "the page's left edge shows";
  EXPECT_TRUE(is_white(shot.at(right - 3, y))) << "the page's right edge shows";
  EXPECT_FALSE(is_white(shot.at(left - 8, y))) << "left of the page is the canvas";
  EXPECT_FALSE(is_white(shot.at(right + 8, y))) << "right of the page is the canvas, not more page";
  int white = 0;
  for (int x = left; x < right; x++) white += is_white(shot.at(x, y));
  EXPECT_GE(white, right - left - 2) << "the whole width of the page is on the screen";
}

TEST_F(SmallWindow, PageToolbarKeepsItsPlace) {
  const Offset o = measure_offset();
  const auto places = [] {
    return app().eval(
        "return ['page-next', 'page-input', 'zoom-out', 'zoom-in', 'zoom-actual', 'page-container']"
        ".map(id => { const r = document.querySelector(`[data-testid=\"${id}\"]`).getBoundingClientRect();"
        " return [id, Math.round(r.x * 10) / 10, Math.round(r.y * 10) / 10]; })"
        ".concat([['toolbar', 0, document.querySelector('.viewer-toolbar').getBoundingClientRect().height]])");
  };
  const Json before = places();
  const Rect from = query(by_test_id("zoom-out"));
  const Rect to = query(by_test_id("zoom-actual"));
  const auto crop = [&](const fixtures::Raster& img) {
    std::vector<uint8_t> px;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(from.y + from.height); y++) {
      for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x + to.width); x++) {
        const uint8_t* p = img.at(o.dx + x, o.dy + y);
        px.insert(px.end(), p, p + 3);
      }
    }
    return px;
  };
  const auto first = crop(e2e::screen::grab(artefact_path("layout-toolbar-page-1.png")));

  // Page 100 of 120, typed with the keyboard.
  click_into(o, "page-input");
  xdotool("type --delay 30 100");
  xdotool("key Return");
  ASSERT_TRUE(wait_until("document.querySelector('[data-testid=\"page-indicator\"]').textContent === '100 / 120'"));
  // A stamp armed: the placement hint shows under the toolbar.
  click(o, by_test_id("stamp-void"));
  if (!wait_for(".armed-hint")) click(o, by_test_id("stamp-void"));
  ASSERT_TRUE(wait_for(".armed-hint"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(places(), before);
  const auto second = crop(e2e::screen::grab(artefact_path("layout-toolbar-page-100-armed.png")));
  ASSERT_EQ(first.size(), second.size());
  size_t moved = 0;
  for (size_t i = 0; i < first.size(); i++) moved += first[i] != second[i];
  EXPECT_EQ(moved, 0u) << "the zoom controls are drawn exactly where they were";

  click(o, by_test_id("stamp-void"));
  ASSERT_TRUE(wait_for(".armed-hint", false));
}

TEST_F(SmallWindow, TooltipsStayInsideTheWindowAndGoWhenADialogOpens) {
  const Offset o = measure_offset();
  const Rect plus = query(by_test_id("create-stamp"));
  // The button takes the pointer at its middle (no scroll bar lies over it).
  EXPECT_EQ(app().eval("const b = document.querySelector('[data-testid=\"create-stamp\"]').getBoundingClientRect();"
                       "return document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2)"
                       "?.closest('[data-testid=\"create-stamp\"]') !== null"),
            true);
  xdotool("mousemove " + screen_point(o, plus.cx(), plus.cy()));
  ASSERT_TRUE(wait_for("[role=\"tooltip\"]"));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(app().eval("return document.querySelector('[role=\"tooltip\"]').textContent"), "Create new stamp");
  const Rect tip = query("[role=\"tooltip\"]");
  EXPECT_GE(tip.x, 0);
  EXPECT_GE(tip.y, 0);
  EXPECT_LE(tip.x + tip.width, 900);
  EXPECT_LE(tip.y + tip.height, app().eval("return window.innerHeight").get<double>());
  // On the screen: the tooltip's dark box, whole, with light text in it.
  const fixtures::Raster shot = e2e::screen::grab(artefact_path("layout-tooltip.png"));
  const int tx0 = o.dx + static_cast<int>(std::ceil(tip.x)), tx1 = o.dx + static_cast<int>(tip.x + tip.width);
  const int ty0 = o.dy + static_cast<int>(std::ceil(tip.y)), ty1 = o.dy + static_cast<int>(tip.y + tip.height);
  EXPECT_GT(e2e::screen::contrast(shot, tx0 + 2, ty0 + 2, tx1 - 2, ty1 - 2), 4.5);

  // The click opens the editor over everything: the tooltip goes and does not come back.
  xdotool("click 1");
  if (!wait_for(by_test_id("stamp-editor"))) click(o, by_test_id("create-stamp"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  ASSERT_TRUE(wait_for("[role=\"tooltip\"]", false));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(app().eval("return document.querySelector('[role=\"tooltip\"]') === null") == true);
  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
}

// The dark theme, set through the Settings dialog: the thumbnails' page numbers stand out, and
// the editor with its Fields section is kept as an artefact.
TEST_F(SmallWindow, DarkThemeThumbnailNumbersAndTheEditorsFields) {
  const Offset o = measure_offset();
  click(o, by_test_id("settings"));
  ASSERT_TRUE(wait_for(by_test_id("open-settings")));
  click(o, by_test_id("open-settings"));
  ASSERT_TRUE(wait_for(by_test_id("settings-dialog")));
  set_input("settings-theme", "dark");
  click(o, by_test_id("settings-save"));
  ASSERT_TRUE(wait_for(by_test_id("settings-dialog"), false));
  ASSERT_EQ(app().eval("return document.documentElement.dataset.theme ?? null"), "dark");
  // The rail makes only the entries near its view: back to its top, where pages 1 and 2 are.
  app().eval("document.querySelector('.thumbnail-rail').scrollTop = 0; return null");
  ASSERT_TRUE(wait_for("[data-testid=\"thumbnail-1\"] .thumbnail-number"));
  std::this_thread::sleep_for(500ms);

  const fixtures::Raster shot = e2e::screen::grab(artefact_path("layout-dark.png"));
  for (int i : {0, 1}) {
    const Rect n = query("[data-testid=\"thumbnail-" + std::to_string(i) + "\"] .thumbnail-number");
    ASSERT_GT(n.width, 4);
    const int x0 = o.dx + static_cast<int>(std::ceil(n.x)) + 2, x1 = o.dx + static_cast<int>(n.x + n.width) - 2;
    const int y0 = o.dy + static_cast<int>(std::ceil(n.y)) + 2, y1 = o.dy + static_cast<int>(n.y + n.height) - 2;
    EXPECT_GT(e2e::screen::contrast(shot, x0, y0, x1, y1), 7) << "page number " << i + 1;
  }

  // The editor in the dark theme with a field added through its Fields section.
  click(o, by_test_id("create-stamp"));
  if (!wait_for(by_test_id("stamp-editor"))) click(o, by_test_id("create-stamp"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor")));
  // It opens at a zoom that shows the whole canvas in the room the small window leaves.
  EXPECT_TRUE(app().eval("return document.querySelector('.stamp-editor-view-controls label').textContent"
                         ".startsWith('Zoom: 200%')") == true);
  const Rect box = query(by_test_id("editor-canvas"));
  const Rect canvas = query("[data-testid=\"editor-canvas\"] .konvajs-content");
  EXPECT_NEAR(canvas.width, 400, 1);
  EXPECT_LE(canvas.x + canvas.width, box.x + box.width);
  EXPECT_LE(canvas.y + canvas.height, box.y + box.height);
  // The small window scrolls the editor's left column: bring the layer into view first.
  app().eval("document.querySelector('[data-testid=\"layer-1\"]').scrollIntoView({block: 'center'}); return null");
  click(o, by_test_id("layer-1"));
  ASSERT_TRUE(wait_for(by_test_id("prop-content")));
  app().eval("document.querySelector('[data-testid=\"field-new-key\"]').scrollIntoView({block: 'center'}); return null");
  click_into(o, "field-new-key");
  xdotool("type --delay 20 inspector");
  click(o, by_test_id("field-add"));
  ASSERT_TRUE(wait_for(by_test_id("field-row-inspector")));
  EXPECT_EQ(app().eval("return document.querySelector('[data-testid=\"prop-content\"]').value"),
            "NEW STAMP {{inspector}}");
  xdotool("mousemove 5 5");
  std::this_thread::sleep_for(400ms);
  const fixtures::Raster editor = e2e::screen::grab(artefact_path("editor-fields-dark.png"));
  const Rect fields = query(by_test_id("fields-section"));
  EXPECT_LT(e2e::screen::luminance(editor.at(o.dx + static_cast<int>(fields.x) + 4, o.dy + static_cast<int>(fields.y) + 4)), 0.1)
      << "the editor is drawn dark";

  click(o, by_test_id("editor-cancel"));
  ASSERT_TRUE(wait_for(by_test_id("editor-discard-question")));
  click(o, by_test_id("editor-discard"));
  ASSERT_TRUE(wait_for(by_test_id("stamp-editor"), false));
  app().invoke("save_settings", {{"dateFormat", "locale"}, {"defaultZoom", 1}, {"theme", "system"}});
}

}  // namespace
