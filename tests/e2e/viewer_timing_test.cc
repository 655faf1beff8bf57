// The viewer on long documents in the running app, timed from inside the page (performance.now
// and requestAnimationFrame) and driven through the bridge: the largest real PDF found on the
// machine (repeated to 2,000 pages and more when it is shorter) and a generated 2,000-page one
// are opened; the test waits for page 1, jumps to the last page through the page box, then
// scrolls the thumbnail rail from top to bottom while thumbnails load.
//
// Printed as information (never asserted: the machines are shared): time to page 1 after the
// open returned, time to show the last page after the jump, and the longest gap between
// animation frames while the rail loads. Asserted: that each step took place.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/ui_driver.h"
#include "fixtures/pdf_fixtures.h"

namespace {

namespace fs = std::filesystem;
using e2e::Json;
using namespace e2e::ui;
using namespace std::chrono_literals;

e2e::App& app() { return e2e::shared_app(); }

constexpr int kLongDocumentPages = 2000;

int page_count(const fs::path& pdf) {
  try {
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processFile(pdf.c_str());
    return static_cast<int>(doc.getAllPages().size());
  } catch (const std::exception&) {
    return 0;
  }
}

// The PDF with the most pages among the installed documentation, or none.
std::optional<std::pair<fs::path, int>> largest_installed_pdf() {
  std::optional<std::pair<fs::path, int>> best;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".pdf" || !it->is_regular_file(ec)) continue;
    const int pages = page_count(it->path());
    if (pages > 0 && (!best || pages > best->second)) best = {it->path(), pages};
  }
  return best;
}

// `source` repeated until it has at least kLongDocumentPages pages.
fs::path repeated_to_long(const fs::path& source, int pages, const fs::path& out) {
  std::string command = "qpdf --empty --pages";
  for (int have = 0; have < kLongDocumentPages; have += pages) command += " " + e2e::quote(source) + " 1-z";
  command += " -- " + e2e::quote(out);
  std::string output;
  const int rc = e2e::run(command, &output);
  if (rc != 0 && rc != 3) throw std::runtime_error("qpdf failed: " + output);  // 3: warnings only
  return out;
}

// Starts counting animation frames in the page; __vmFrames.maxGap is the longest gap (ms)
// since the last reset and __vmFrames.gaps the gaps over 50 ms ({start, end}). Long tasks
// reported by the engine (PerformanceObserver 'longtask', where it has them) go to
// __vmFrames.longTasks.
void watch_frames() {
  app().eval(R"(
    if (!window.__vmFrames) {
      const f = window.__vmFrames = { last: performance.now(), maxGap: 0, frames: 0, gaps: [], longTasks: [] };
      const types = (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes) || [];
      f.longTaskSupport = types.includes('longtask');
      if (f.longTaskSupport) {
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) f.longTasks.push({ start: e.startTime, end: e.startTime + e.duration });
        }).observe({ entryTypes: ['longtask'] });
      }
      const tick = (t) => {
        const now = performance.now();
        const gap = now - f.last;
        f.maxGap = Math.max(f.maxGap, gap);
        if (gap > 50) f.gaps.push({ start: f.last, end: now });
        f.last = now;
        f.frames++;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }
    const f = window.__vmFrames;
    f.maxGap = 0; f.gaps = []; f.longTasks = [];
    f.last = performance.now();
    return true;)");
}

// The app's own marks ("vm:..." on the performance timeline) since `since` (a page time),
// as "name +ms" with times relative to `since`, in order.
std::string marks_since(double since) {
  const Json marks = app().eval(
      "return performance.getEntriesByType('mark').filter((m) => m.name.startsWith('vm:') && "
      "m.startTime >= " + std::to_string(since) + ").map((m) => [m.name.slice(3), m.startTime]);");
  std::string out;
  for (const auto& m : marks) {
    char line[160];
    std::snprintf(line, sizeof line, "%s%s +%.0f", out.empty() ? "" : ", ",
                  m.at(0).get<std::string>().c_str(), m.at(1).get<double>() - since);
    out += line;
  }
  return out;
}

// True when the app marked `name` at or after `since`.
bool marked(const std::string& name, double since) {
  return app().eval("return performance.getEntriesByType('mark').some((m) => m.name === 'vm:" + name +
                    "' && m.startTime >= " + std::to_string(since) + ");") == true;
}

// The longest frame gaps (at most `n`) since watch_frames(), each with the app's marks inside
// it, plus the engine's long tasks when it reports them.
std::string long_gaps(size_t n) {
  const Json f = app().eval(
      "const f = window.__vmFrames; const marks = performance.getEntriesByType('mark')"
      ".filter((m) => m.name.startsWith('vm:'));"
      "const gaps = f.gaps.slice().sort((a, b) => (b.end - b.start) - (a.end - a.start)).slice(0, " +
      std::to_string(n) + ").map((g) => ({ ms: g.end - g.start, marks: marks.filter((m) => "
      "m.startTime >= g.start && m.startTime <= g.end).map((m) => m.name.slice(3)) }));"
      "return { gaps, over50: f.gaps.length, support: f.longTaskSupport, longTasks: f.longTasks.length,"
      " longest: f.longTasks.reduce((a, t) => Math.max(a, t.end - t.start), 0) };");
  std::string out = "frame gaps over 50 ms: " + std::to_string(f.at("over50").get<int>());
  for (const auto& g : f.at("gaps")) {
    char head[64];
    std::snprintf(head, sizeof head, "\n    %.0f ms:", g.at("ms").get<double>());
    out += head;
    size_t shown = 0;
    for (const auto& m : g.at("marks")) {
      if (++shown > 8) {
        out += " ...";
        break;
      }
      out += " " + m.get<std::string>();
    }
  }
  if (f.at("support") == true) {
    char tail[96];
    std::snprintf(tail, sizeof tail, "\n    long tasks reported: %d, longest %.0f ms",
                  f.at("longTasks").get<int>(), f.at("longest").get<double>());
    out += tail;
  } else {
    out += "\n    (the engine reports no long tasks: PerformanceObserver has no 'longtask')";
  }
  return out;
}

// In the page: resolves with performance.now() once page `n` (from 1) is shown: the app marked
// its image shown after `since` (a page time, in a script variable) and the image is loaded.
std::string page_shown_js(int n, const std::string& since) {
  return "new Promise((resolve) => { const check = () => { const img = "
         "document.querySelector('.page-image'); const shown = performance.getEntriesByName("
         "'vm:page-" + std::to_string(n - 1) + ":shown').some((m) => m.startTime >= " + since +
         "); if (shown && img && img.alt === 'Page " + std::to_string(n) +
         "' && img.complete && img.naturalWidth > 0) resolve(performance.now()); else "
         "requestAnimationFrame(check); }; check(); })";
}

// Polls `js` (returning a value, or null while not done) for up to `limit`.
Json poll(const std::string& js, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    Json v = app().eval(js);
    if (!v.is_null()) return v;
    std::this_thread::sleep_for(200ms);
  }
  return nullptr;
}

struct Figures {
  double open_ms = 0, first_page_ms = 0, jump_ms = 0, rail_gap_ms = 0, rail_ms = 0;
  int thumbnails = 0, frames = 0;
  std::string first_steps, jump_steps, open_gaps, jump_gaps, rail_gaps;
};

Figures run_through(const fs::path& pdf, int pages) {
  Figures f;
  watch_frames();
  // Open through the hook, then time page 1 from the moment the open returned.
  app().eval("window.__vmRun = {}; const r = window.__vmRun; r.t0 = performance.now();"
             "window.__tutorial_open_file(" + js_string(pdf.string()) + ").then((info) => {"
             "  r.opened = performance.now(); r.pages = info && info.page_count;"
             "  return " + page_shown_js(1, "r.opened") + "; }).then((t) => { r.first = t; },"
             "  (e) => { r.error = String(e); }); return true;");
  const Json opened = poll("const r = window.__vmRun; return r.error ? {error: r.error} : "
                           "r.first ? {open: r.opened - r.t0, first: r.first - r.opened, "
                           "pages: r.pages, src: document.querySelector('.page-image').src} : null;",
                           120s);
  EXPECT_FALSE(opened.is_null()) << "page 1 never showed";
  if (opened.is_null()) return f;
  EXPECT_FALSE(opened.contains("error")) << opened.dump();
  if (opened.contains("error")) return f;
  EXPECT_EQ(opened.at("pages"), pages);
  // The page's image came by address into a blob: URL, not as Base64 text.
  EXPECT_TRUE(opened.at("src").get<std::string>().starts_with("blob:")) << opened.dump();
  f.open_ms = opened.at("open");
  f.first_page_ms = opened.at("first");
  // Each step of page 1 took place after the open returned: the document reached the page,
  // its image was asked for, answered, decoded and shown.
  const double open_returned = app().eval("return window.__vmRun.opened;");
  for (const char* step : {"document:commit", "page-0:request", "page-0:response", "page-0:decoded",
                           "page-0:shown"}) {
    EXPECT_TRUE(marked(step, open_returned)) << step;
  }
  f.first_steps = marks_since(open_returned);
  f.open_gaps = long_gaps(4);
  watch_frames();

  // Jump to the last page through the page box (type the number, Enter).
  app().eval("const r = window.__vmRun; const box = document.querySelector('[data-testid=\"page-input\"]');"
             "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(box, '" +
             std::to_string(pages) + "');"
             "box.dispatchEvent(new Event('input', {bubbles: true}));"
             "r.jump = performance.now();"
             "box.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
             + page_shown_js(pages, "r.jump") + ".then((t) => { r.shown = t; }); return true;");
  const Json jumped = poll("const r = window.__vmRun; return r.shown ? r.shown - r.jump : null;", 60s);
  EXPECT_FALSE(jumped.is_null()) << "the last page never showed";
  if (jumped.is_null()) return f;
  f.jump_ms = jumped;
  const double jump_at = app().eval("return window.__vmRun.jump;");
  const std::string last = "page-" + std::to_string(pages - 1);
  for (const std::string& step : {last + ":request", last + ":response", last + ":decoded", last + ":shown"}) {
    EXPECT_TRUE(marked(step, jump_at)) << step;
  }
  f.jump_steps = marks_since(jump_at);
  f.jump_gaps = long_gaps(3);
  // The rail followed the current page: its entry is in view.
  EXPECT_EQ(app().eval("const rail = document.querySelector('.thumbnail-rail').getBoundingClientRect();"
                       "const last = document.querySelector('[data-testid=\"thumbnail-" +
                       std::to_string(pages - 1) +
                       "\"]').getBoundingClientRect(); return last.bottom > rail.top && last.top < rail.bottom;"),
            true);

  // Back to the top of the rail, then scroll it to the bottom a rail's height per frame while
  // thumbnails load, and wait for the last entry's image.
  app().eval("const rail = document.querySelector('.thumbnail-rail'); rail.scrollTop = 0; return true;");
  std::this_thread::sleep_for(1s);
  watch_frames();
  app().eval(R"(
    const r = window.__vmRun; const rail = document.querySelector('.thumbnail-rail');
    r.scrollStart = performance.now();
    const step = () => {
      rail.scrollTop += rail.clientHeight;
      if (rail.scrollTop + rail.clientHeight < rail.scrollHeight - 1) requestAnimationFrame(step);
      else r.scrolled = performance.now();
    };
    requestAnimationFrame(step);
    return true;)");
  const std::string last_image = "document.querySelector('[data-testid=\"thumbnail-" +
                                 std::to_string(pages - 1) + "\"] img')";
  const Json railed = poll("const r = window.__vmRun; const img = " + last_image +
                           "; return r.scrolled && img && img.complete && img.naturalWidth > 0 ? "
                           "{ms: performance.now() - r.scrollStart, gap: window.__vmFrames.maxGap, "
                           "frames: window.__vmFrames.frames, "
                           "shown: document.querySelectorAll('.thumbnail img').length} : null;",
                           120s);
  EXPECT_FALSE(railed.is_null()) << "the last thumbnail never showed";
  if (railed.is_null()) return f;
  f.rail_ms = railed.at("ms");
  f.rail_gap_ms = railed.at("gap");
  f.frames = railed.at("frames");
  f.thumbnails = railed.at("shown");
  f.rail_gaps = long_gaps(5);
  EXPECT_GT(f.thumbnails, 0);
  // Entries scrolled past quickly were never asked for: far fewer images than pages.
  EXPECT_LT(f.thumbnails, pages);
  return f;
}

void print(const std::string& label, int pages, const Figures& f) {
  std::printf("[ figures  ] %s (%d pages): open %.0f ms; page 1 %.0f ms after the open returned "
              "(goal 300); last page %.0f ms after the jump; rail scrolled to the end and its last "
              "thumbnail shown in %.0f ms, %d thumbnails drawn, longest gap between animation "
              "frames %.0f ms (goal 100)\n",
              label.c_str(), pages, f.open_ms, f.first_page_ms, f.jump_ms, f.rail_ms,
              f.thumbnails, f.rail_gap_ms);
  std::printf("[ figures  ]   page 1 after the open returned: %s\n", f.first_steps.c_str());
  std::printf("[ figures  ]   while page 1 came, %s\n", f.open_gaps.c_str());
  std::printf("[ figures  ]   last page after the jump: %s\n", f.jump_steps.c_str());
  std::printf("[ figures  ]   while it came, %s\n", f.jump_gaps.c_str());
  std::printf("[ figures  ]   while the rail scrolled, %s\n", f.rail_gaps.c_str());
  std::fflush(stdout);
}

TEST(ViewerTiming, LongDocumentsStayResponsive) {
  const fs::path work = app().work_dir();
  ASSERT_EQ(app().eval("return location.protocol"), "vellumark:");

  // The largest real PDF here, repeated to 2,000 pages and more when it is shorter.
  if (const auto real = largest_installed_pdf()) {
    const auto& [source, pages] = *real;
    fs::path pdf = source;
    int total = pages;
    if (pages < kLongDocumentPages) {
      pdf = repeated_to_long(source, pages, work / "real-long.pdf");
      total = page_count(pdf);
    }
    ASSERT_GE(total, kLongDocumentPages);
    const Figures f = run_through(pdf, total);
    print(source.filename().string() + (pdf != source ? " repeated" : ""), total, f);
  } else {
    std::printf("[ figures  ] no installed PDF found under /usr/share/doc\n");
  }

  const fs::path generated = work / "generated-2000.pdf";
  fixtures::write_text_pdf(generated, kLongDocumentPages);
  const Figures f = run_through(generated, kLongDocumentPages);
  print("generated text", kLongDocumentPages, f);
}

}  // namespace
