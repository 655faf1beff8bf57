// Application figures, the real app under Xvfb as the end-to-end tests run it:
//  - cold start to first page ready: from starting the process with a 100-page PDF on the
//    command line until the page is ready and the first page's image has come back through the
//    page's command bridge (median of 5 starts);
//  - resident memory idle with that PDF open: the app's own process and its WebKit helper
//    processes, 3 s after the document was opened;
//  - how a page image reaches the page: Base64 through the script bridge against the
//    page-image address (PNG and BMP), timed inside the page;
//  - the thumbnail rail of a 2,000-page document flung to its end: thumbnails drawn in the core
//    against thumbnails shown, the last one's delay after the fling, the longest frame gap.
// Run from the repository root (lib/libpdfium.so is found there in development builds).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"

namespace fs = std::filesystem;
using e2e::Json;
using namespace std::chrono_literals;

namespace {

long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// The processes descended from `root` (WebKit's web and network processes), root included.
std::vector<pid_t> process_tree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parent;  // pid, ppid
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid;
    if (rest >> state >> ppid) parent.emplace_back(std::stoi(name), ppid);
  }
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, ppid] : parent) {
      if (ppid == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

// How a page image reaches the page, timed inside it from the request to the decoded image
// (median of `runs`, a different page each time so no cache answers): Base64 text from
// get_page through the script bridge shown as a data: URL, against the page-image address
// fetched into a blob: URL as PNG and as uncompressed BMP. Also the longest gap between
// animation frames while each way ran.
void bench_delivery(e2e::App& app, const fs::path& pdf) {
  const std::string setup = R"(
    const path = )" + Json(pdf.string()).dump() + R"(;
    const decode = async (src) => { const img = new Image(); img.src = src; await img.decode(); };
    const ways = {
      base64: async (p, s) => decode('data:image/png;base64,' +
          await window.__vellumark_invoke('get_page', {path, pageIndex: p, scale: s})),
      png: async (p, s) => { const r = await fetch(`page-image?path=${encodeURIComponent(path)}&page=${p}&scale=${s}&format=png&lane=page&v=bench`);
          const u = URL.createObjectURL(await r.blob()); await decode(u); URL.revokeObjectURL(u); },
      bmp: async (p, s) => { const r = await fetch(`page-image?path=${encodeURIComponent(path)}&page=${p}&scale=${s}&format=bmp&lane=page&v=bench`);
          const u = URL.createObjectURL(await r.blob()); await decode(u); URL.revokeObjectURL(u); },
    };
    window.__vmDelivery = { ways, results: {} };
    return true;)";
  app.eval(setup);
  const int runs = 7;
  std::printf("\npage image delivery into the page (ms from request to decoded image, median of %d; "
              "longest frame gap while it ran)\n", runs);
  std::printf("%-8s %-22s %-22s %-22s\n", "scale", "Base64 via bridge", "address, PNG", "address, BMP");
  int page = 10;
  for (double scale : {1.0, 2.0}) {
    std::printf("%-8.1f", scale);
    double base = 0;
    for (const char* way : {"base64", "png", "bmp"}) {
      const std::string run_js = "const d = window.__vmDelivery; const times = []; let gap = 0;"
          "let last = performance.now(); let on = true; const tick = () => { const n = performance.now();"
          "gap = Math.max(gap, n - last); last = n; if (on) requestAnimationFrame(tick); }; requestAnimationFrame(tick);"
          "for (let i = 0; i < " + std::to_string(runs) + "; i++) { const t0 = performance.now();"
          "await d.ways." + way + "(" + std::to_string(page) + " + i, " + std::to_string(scale) + ");"
          "times.push(performance.now() - t0); } on = false; times.sort((a, b) => a - b);"
          "return [times[times.length >> 1], gap];";
      page += runs;
      const Json r = app.eval(run_js);
      if (!r.is_array()) {  // e.g. past the bridge's deadline on a loaded machine
        std::printf(" %-22s", "failed");
        continue;
      }
      const double ms = r.at(0);
      if (std::string(way) == "base64") base = ms;
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.1f (%.2fx) gap %.0f", ms, base > 0 ? ms / base : 1.0,
                    r.at(1).get<double>());
      std::printf(" %-22s", cell);
    }
    std::printf("\n");
  }
}

// Polls `js` in the page (a value, or null while not done) for up to `limit`.
Json poll(e2e::App& app, const std::string& js, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    Json v = app.eval(js);
    if (!v.is_null()) return v;
    std::this_thread::sleep_for(100ms);
  }
  throw std::runtime_error("timed out waiting in the page");
}

void bench_rail(e2e::App& app, const fs::path& pdf, int pages) {
  const auto image_of = [](int i) {
    return "document.querySelector('[data-testid=\"thumbnail-" + std::to_string(i) + "\"] img')";
  };
  app.eval("await window.__tutorial_open_file(" + Json(pdf.string()).dump() + "); return true;");
  poll(app, "const img = " + image_of(1) + "; return img && img.complete && img.naturalWidth > 0 ? true : null;", 60s);
  std::this_thread::sleep_for(1s);
  const std::string counts = "return (await (await fetch('withdraw-thumbnails')).json()).drawn;";
  const int drawn_before = app.eval(counts);
  app.eval(R"(
    const r = window.__vmBenchRail = { gap: 0 }; const rail = document.querySelector('.thumbnail-rail');
    r.start = r.last = performance.now();
    const step = () => {
      const now = performance.now();
      r.gap = Math.max(r.gap, now - r.last); r.last = now;
      rail.scrollTop = (now - r.start) * 60;
      if (rail.scrollTop + rail.clientHeight < rail.scrollHeight - 1 || !r.shown) requestAnimationFrame(step);
      if (!r.scrolled && rail.scrollTop + rail.clientHeight >= rail.scrollHeight - 1) r.scrolled = now;
    };
    requestAnimationFrame(step);
    return true;)");
  const std::string name = "vm:thumbnail-" + std::to_string(pages - 1) + ":decoded";
  const Json r = poll(app,
                      "const r = window.__vmBenchRail; const m = performance.getEntriesByName('" + name +
                          "').filter((e) => e.startTime > r.start); if (!r.scrolled || !m.length) return null;"
                          "r.shown = true; return {after: m[0].startTime - r.scrolled, gap: r.gap, fling: r.scrolled - r.start,"
                          " asked: performance.getEntriesByType('mark').filter((e) => e.startTime > r.start &&"
                          " /^vm:thumbnail-\\d+:request$/.test(e.name)).length,"
                          " shown: document.querySelectorAll('.thumbnail img').length};",
                      60s);
  std::this_thread::sleep_for(500ms);
  const int drawn = app.eval(counts).get<int>() - drawn_before;
  std::printf("\nthumbnail rail of %d pages flung to its end at 60 px/ms (%.0f ms): %d thumbnails drawn in "
              "the core (%d asked for, %d shown at the end); the last one %.0f ms after the rail stopped; "
              "longest frame gap %.0f ms\n",
              pages, r.at("fling").get<double>(), drawn, r.at("asked").get<int>(), r.at("shown").get<int>(),
              r.at("after").get<double>(), r.at("gap").get<double>());
}

}  // namespace

int main() {
  try {
    const fs::path dir = fs::temp_directory_path() / ("vm-bench-app-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path pdf = dir / "hundred.pdf";
    fixtures::write_blank_pdf(pdf, 100);
    const e2e::Display& display = e2e::shared_display();
    const std::string first_page = Json{{"type", "eval"},
                                        {"js", "return (await window.__vellumark_invoke('get_page', {path: " +
                                                   Json(pdf.string()).dump() +
                                                   ", pageIndex: 0, scale: 1})).length > 0"}}
                                       .dump();

    std::vector<double> starts;
    for (int run = 0; run < 5; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      e2e::AppOptions options;
      options.args = {pdf.string()};
      options.wait_for_bridge = false;
      e2e::App app(display, options);
      app.wait_until_ready(60s);
      const auto reply = app.client().request(first_page, 30s);
      if (reply != "true") throw std::runtime_error("no first page: " + reply.value_or("(no reply)"));
      starts.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(starts.begin(), starts.end());

    e2e::AppOptions options;
    options.args = {pdf.string()};
    e2e::App app(display, options);
    app.client().request(first_page, 30s);
    std::this_thread::sleep_for(3s);
    long own = rss_kib(app.process().pid()), total = 0;
    const auto tree = process_tree(app.process().pid());
    for (pid_t p : tree) total += rss_kib(p);

    std::printf("app: cold start to first page ready (100-page PDF, median of 5): %.0f ms\n",
                starts[starts.size() / 2]);
    std::printf("app: resident memory idle with a 100-page PDF open: %.1f MiB app process, "
                "%.1f MiB with %zu WebKit helper processes\n",
                own / 1024.0, total / 1024.0, tree.size() - 1);

    const fs::path text_pdf = dir / "text-2000.pdf";
    fixtures::write_text_pdf(text_pdf, 2000);
    bench_delivery(app, text_pdf);
    bench_rail(app, text_pdf, 2000);
    fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::cerr << "bench_app: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
