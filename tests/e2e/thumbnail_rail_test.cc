// The thumbnail rail of a long document flung from top to bottom in the running app: the
// entries it only flies past are not drawn, those it comes to rest on are.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

namespace fs = std::filesystem;
using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

constexpr int kPages = 2000;

// Polls `js` (returning a value, or null while not done) for up to `limit`.
Json poll(const std::string& js, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    Json v = app().eval(js);
    if (!v.is_null()) return v;
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

// Opens `pdf` through the automation hook and waits until page 1 shows.
void open_and_wait(const fs::path& pdf) {
  app().eval("window.__vmRail = {}; window.__tutorial_open_file(" + js_string(pdf.string()) +
             ").then(() => { window.__vmRail.opened = true; }, (e) => { window.__vmRail.error = String(e); });"
             "return true;");
  const Json opened = poll(
      "const r = window.__vmRail; const img = document.querySelector('.page-image');"
      "return r.error ? {error: r.error} : r.opened && img && img.alt === 'Page 1' && img.complete &&"
      " img.naturalWidth > 0 ? {ok: true} : null;",
      120s);
  ASSERT_FALSE(opened.is_null()) << "page 1 never showed";
  ASSERT_FALSE(opened.contains("error")) << opened.dump();
}

// What became of the core's thumbnail requests so far (a withdrawal of nothing answers it).
Json core_counts() { return app().eval("return await (await fetch('withdraw-thumbnails')).json();"); }

TEST(ThumbnailRail, AFlungRailDrawsOnlyWhatItShows) {
  const fs::path pdf = app().work_dir() / "rail-2000.pdf";
  fixtures::write_text_pdf(pdf, kPages);
  ASSERT_NO_FATAL_FAILURE(open_and_wait(pdf));
  // The first entries' thumbnails come at once, without a scroll.
  ASSERT_FALSE(poll("const img = document.querySelector('[data-testid=\"thumbnail-1\"] img');"
                    "return img && img.complete && img.naturalWidth > 0 ? true : null;",
                    30s)
                   .is_null());
  std::this_thread::sleep_for(500ms);
  const Json before = core_counts();

  // Flung to the bottom at a steady 60 px per millisecond (whatever the frame rate): no entry
  // stays near the view for long. Halfway, Ctrl+plus asks for the page at a new zoom.
  app().eval(R"(
    const r = window.__vmRail; const rail = document.querySelector('.thumbnail-rail');
    r.start = performance.now();
    const step = () => {
      rail.scrollTop = (performance.now() - r.start) * 60;
      if (!r.zoomed && rail.scrollTop > rail.scrollHeight / 2) {
        r.zoomed = performance.now();
        window.dispatchEvent(new KeyboardEvent('keydown', {key: '+', ctrlKey: true, bubbles: true}));
      }
      if (rail.scrollTop + rail.clientHeight < rail.scrollHeight - 1) requestAnimationFrame(step);
      else r.scrolled = performance.now();
    };
    requestAnimationFrame(step);
    return true;)");
  const std::string last = "document.querySelector('[data-testid=\"thumbnail-" + std::to_string(kPages - 1) + "\"] img')";
  const Json done = poll("const r = window.__vmRail; const img = " + last +
                             "; if (!(r.scrolled && img && img.complete && img.naturalWidth > 0)) return null;"
                             "const rail = document.querySelector('.thumbnail-rail');"
                             "const marks = performance.getEntriesByName('vm:thumbnail-" + std::to_string(kPages - 1) +
                             ":decoded'); return {fling: r.scrolled - r.start,"
                             " after: marks[marks.length - 1].startTime - r.scrolled,"
                             " page: (performance.getEntriesByName('vm:page-0:shown').find((m) => m.startTime > r.zoomed)"
                             "?.startTime ?? NaN) - r.zoomed,"
                             " bottom: rail.scrollTop + rail.clientHeight >= rail.scrollHeight - 1};",
                         120s);
  ASSERT_FALSE(done.is_null()) << "the last thumbnail never showed";
  EXPECT_EQ(done.at("bottom"), true);
  // The page at its new zoom came while the rail flew.
  ASSERT_TRUE(done.at("page").is_number()) << done.dump();
  std::this_thread::sleep_for(500ms);  // what was on its way is answered
  const Json after = core_counts();
  // The page's own count since the fling began: thumbnails asked for, withdrawn, answered.
  const Json page = app().eval(
      "const r = window.__vmRail; const n = {asked: 0, withdrawn: 0, decoded: 0};"
      "for (const m of performance.getEntriesByType('mark')) {"
      " const k = /^vm:thumbnail-\\d+:(request|withdrawn|decoded)$/.exec(m.name);"
      " if (!k || m.startTime < r.start) continue;"
      " n[{request: 'asked', withdrawn: 'withdrawn', decoded: 'decoded'}[k[1]]]++; }"
      "n.images = document.querySelectorAll('.thumbnail img').length; return n;");
  const auto delta = [&](const char* key) { return after.at(key).get<int>() - before.at(key).get<int>(); };
  const int drawn = delta("drawn");
  std::printf("[ figures  ] rail of %d pages flung to its end in %.0f ms, last thumbnail decoded %.0f ms after, the page zoomed halfway shown after %.0f ms; "
              "thumbnails asked for %d, withdrawn %d, answered and decoded %d; drawn in the core %d (withdrawn "
              "there before being drawn %d, while being drawn %d)\n",
              kPages, done.at("fling").get<double>(), done.at("after").get<double>(), done.at("page").get<double>(),
              page.at("asked").get<int>(), page.at("withdrawn").get<int>(), page.at("decoded").get<int>(), drawn,
              delta("withdrawnWaiting"), delta("withdrawnWhileDrawn"));
  std::fflush(stdout);
  // The entries in view at the end have their images.
  EXPECT_GE(page.at("images").get<int>(), 4);
  // The core drew only what the page asked for, and hardly anything of what it flew past:
  // each entry asked for and dropped again costs a draw (one per frame if it asked for all).
  EXPECT_LE(drawn, page.at("asked").get<int>());
  EXPECT_LT(drawn - page.at("decoded").get<int>(), 30);
}

}  // namespace
