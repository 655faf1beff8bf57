// Finding one's way through a long document in the running app, with the real keyboard, wheel
// and pointer of the test display: a typed page number, then the navigation keys, the wheel
// past the bottom of a page, the rail following, zoom about the pointer, fit width and page
// and back to 100 %. Then, in a window at twice the device scale, a page as sharp as PDFium
// draws it at that scale, and a document without pages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>

#include "e2e/harness.h"
#include "e2e/picture_compare.h"
#include "e2e/screen.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

namespace fs = std::filesystem;
using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

// The generated pages are 595 points wide.
constexpr double kPageWidth = 595;

// Waits until page `n` (from 1) is shown: the counter, the image and the rail's current entry.
bool page_shown(int n, int count) {
  const std::string k = std::to_string(n);
  return wait_until("document.querySelector('[data-testid=\"page-indicator\"]')?.textContent === '" + k + " / " +
                    std::to_string(count) + "' && document.querySelector('.page-image')?.alt === 'Page " + k +
                    "' && document.querySelector('.thumbnail.current')?.dataset.pageIndex === '" +
                    std::to_string(n - 1) + "'");
}

// The page point under the client point (x, y), in points from the page's top-left corner.
std::pair<double, double> page_point(double x, double y) {
  const Json r = app().eval(
      "const r = document.querySelector('.page-container').getBoundingClientRect(); return [r.left, r.top, r.width];");
  const double zoom = r[2].get<double>() / kPageWidth;
  return {(x - r[0].get<double>()) / zoom, (y - r[1].get<double>()) / zoom};
}

double shown_width() { return query(by_test_id("page-container")).width; }

TEST(ViewerNavigation, TypedPageKeysWheelRailAndZoom) {
  constexpr int kPages = 2000;
  const fs::path pdf = app().work_dir() / "long.pdf";
  fixtures::write_text_pdf(pdf, kPages);
  const Json info = app().eval("return await window.__tutorial_open_file(" + js_string(pdf.string()) + ")");
  ASSERT_EQ(info.at("page_count"), kPages);
  ASSERT_TRUE(page_shown(1, kPages));
  const Offset o = measure_offset();

  // Type a page number into the box; Enter goes there and the rail follows, its entry in view.
  click(o, by_test_id("page-input"));
  xdotool("type --delay 30 1500");
  xdotool("key Return");
  ASSERT_TRUE(page_shown(1500, kPages));
  EXPECT_EQ(app().eval("const rail = document.querySelector('.thumbnail-rail').getBoundingClientRect();"
                       "const e = document.querySelector('.thumbnail.current').getBoundingClientRect();"
                       "return e.top >= rail.top && e.bottom <= rail.bottom;"),
            true);
  // The keys turn pages at once, without a click on the page first.
  const std::pair<const char*, int> keys[] = {{"Next", 1501}, {"End", kPages}, {"Home", 1}, {"Next", 2}, {"Prior", 1}};
  for (const auto& [key, page] : keys) {
    xdotool(std::string("key ") + key);
    EXPECT_TRUE(page_shown(page, kPages)) << key;
  }

  // The wheel scrolls down page 1 (taller than the view at 100 %) and then moves on to page 2,
  // shown from its top.
  const Rect canvas = query(by_test_id("viewer-canvas"));
  ASSERT_GT(app().eval("const c = document.querySelector('.viewer-canvas'); return c.scrollHeight - c.clientHeight;")
                .get<double>(),
            0);
  xdotool("mousemove " + screen_point(o, canvas.cx(), canvas.cy()));
  for (int i = 0; i < 40 && app().eval("return document.querySelector('.page-image').alt") == "Page 1"; i++) {
    xdotool("click 5");
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_TRUE(page_shown(2, kPages));
  EXPECT_EQ(app().eval("return document.querySelector('.viewer-canvas').scrollTop"), 0);

  // Ctrl+wheel at 150 % keeps the page point under the pointer, zooming in and out while the
  // page stays larger than the view (a page narrower than the view is centred in it instead).
  click(o, by_test_id("zoom-actual"));
  xdotool("key ctrl+plus ctrl+plus ctrl+plus");  // 110, 125, 150 %
  ASSERT_TRUE(wait_until("document.querySelector('.zoom-label').textContent === 'Zoom: 150%'"));
  const double px = canvas.x + canvas.width * 0.3, py = canvas.y + canvas.height * 0.4;
  xdotool("mousemove " + screen_point(o, px, py));
  std::this_thread::sleep_for(300ms);
  const auto before = page_point(px, py);
  for (const char* turn : {"click 4 click 4", "click 5 click 5"}) {
    const double width = shown_width();
    xdotool(std::string("keydown ctrl ") + turn + " keyup ctrl");
    ASSERT_TRUE(wait_until("Math.abs(document.querySelector('.page-container').getBoundingClientRect().width - " +
                           std::to_string(width) + ") > 10"))
        << turn;
    std::this_thread::sleep_for(500ms);
    const auto after = page_point(px, py);
    EXPECT_NEAR(after.first, before.first, 2) << turn;
    EXPECT_NEAR(after.second, before.second, 2) << turn;
  }

  // Fit width fills the canvas's width (inside its 20 px padding), fit page shows the whole
  // page, and 100 % is exactly the page's size in points.
  click(o, by_test_id("zoom-fit-width"));
  EXPECT_TRUE(wait_until("Math.abs(document.querySelector('.page-container').getBoundingClientRect().width - "
                         "(document.querySelector('.viewer-canvas').clientWidth - 40)) < 1"));
  click(o, by_test_id("zoom-fit-page"));
  EXPECT_TRUE(wait_until("document.querySelector('.page-container').getBoundingClientRect().height <= "
                         "document.querySelector('.viewer-canvas').clientHeight - 40 + 0.5"));
  EXPECT_EQ(app().eval("const c = document.querySelector('.viewer-canvas'); return c.scrollHeight <= c.clientHeight;"),
            true);
  click(o, by_test_id("zoom-actual"));
  EXPECT_TRUE(wait_until("document.querySelector('.zoom-label').textContent === 'Zoom: 100%'"));
  EXPECT_NEAR(shown_width(), kPageWidth, 0.01);
  EXPECT_TRUE(wait_until("document.querySelector('.page-image').naturalWidth === 595"));
}

TEST(ViewerNavigation, SharpAtTwiceTheDeviceScaleAndADocumentWithoutPages) {
  e2e::AppOptions options;
  options.env["GDK_SCALE"] = "2";
  e2e::App scaled(e2e::shared_display(), options);
  scaled.wait_until_ready();
  const fs::path pdf = scaled.work_dir() / "text.pdf";
  fixtures::write_text_pdf(pdf, 3);
  ASSERT_EQ(scaled.eval("return (await window.__tutorial_open_file(" + js_string(pdf.string()) + ")).page_count"), 3);
  const Json shown = [&] {
    for (int i = 0; i < 100; i++) {
      const Json v = scaled.eval(
          "const img = document.querySelector('.page-image'); const t = document.querySelector('.thumbnail img');"
          "if (!img?.complete || !img.naturalWidth || !t?.complete || !t.naturalWidth) return null;"
          "const r = img.getBoundingClientRect();"
          "return {dpr: devicePixelRatio, left: r.left, top: r.top, width: r.width, natural: img.naturalWidth,"
          " thumb: t.getBoundingClientRect().width, thumbNatural: t.naturalWidth, chrome: outerHeight - innerHeight};");
      if (!v.is_null()) return v;
      std::this_thread::sleep_for(100ms);
    }
    return Json();
  }();
  ASSERT_FALSE(shown.is_null()) << "the page never showed";
  ASSERT_EQ(shown.at("dpr"), 2);
  // The engine answers the resolution query the viewer watches for a change of screen.
  EXPECT_EQ(scaled.eval("return matchMedia('(resolution: 2dppx)').matches && !matchMedia('(resolution: 1dppx)').matches;"),
            true);
  // Drawn with a device pixel per screen pixel: twice the size it is shown at.
  EXPECT_EQ(shown.at("natural").get<double>(), 2 * shown.at("width").get<double>());
  EXPECT_NEAR(shown.at("thumbNatural").get<double>(), 2 * shown.at("thumb").get<double>(), 3);

  // On the screen, the page's top-left 500 × 500 device pixels are PDFium's at scale 2.
  std::this_thread::sleep_for(500ms);
  const auto screenshot = e2e::screen::grab(e2e::artefact_path("viewer_navigation/scale-2.png"));
  const fs::path reference = scaled.work_dir() / "page-1-scale-2.png";
  ASSERT_EQ(e2e::run(e2e::quote(e2e::app_executable()) + " render " + e2e::quote(pdf) + " --page 1 --scale 2 -o " +
                     e2e::quote(reference)),
            0);
  const int x = static_cast<int>(std::floor(shown.at("left").get<double>() * 2));
  const int y = static_cast<int>(std::floor((shown.at("top").get<double>() + shown.at("chrome").get<double>()) * 2));
  const auto seen = e2e::pictures::crop(screenshot, x, y, 500, 500);
  const auto want = e2e::pictures::crop(e2e::pictures::read_picture(reference), 0, 0, 500, 500);
  const auto d = e2e::pictures::compare(seen, want, 0, 0, 10, 2);
  EXPECT_GT(d.inked, 5000);
  EXPECT_LT(d.share(), 0.02) << d.differing << " of " << d.inked << " inked pixels differ";

  // A document without pages says so: no page, no thumbnail, nothing of the one before.
  const fs::path empty = scaled.work_dir() / "empty.pdf";
  ASSERT_EQ(e2e::run("qpdf --empty " + e2e::quote(empty)), 0);
  ASSERT_EQ(scaled.eval("return (await window.__tutorial_open_file(" + js_string(empty.string()) + ")).page_count"), 0);
  Json state;
  for (int i = 0; i < 50; i++) {
    state = scaled.eval(
        "return {counter: document.querySelector('[data-testid=\"page-indicator\"]')?.textContent,"
        " message: document.querySelector('[data-testid=\"no-pages\"]')?.textContent ?? null,"
        " image: !!document.querySelector('.page-image'), thumbnails: document.querySelectorAll('.thumbnail').length};");
    if (!state.at("message").is_null()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(state.at("message"), "This document has no pages.") << state.dump();
  EXPECT_EQ(state.at("counter"), "0 / 0");
  EXPECT_EQ(state.at("image"), false);
  EXPECT_EQ(state.at("thumbnails"), 0);
}

}  // namespace
