// A PDF dragged from a file manager (a text/uri-list drag) and dropped onto the window opens as
// "Open PDF" would. The file manager is a small GTK drag source (drag_source.c); the pointer is
// moved by xdotool, so the drop goes through X's drag-and-drop protocol into the web view.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// file:// URI of an absolute path, as a file manager writes it.
std::string file_uri(const fs::path& p) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool wait_for_text(const fs::path& log, const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (read_text(log).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void xdotool(const std::string& args) {
  std::string out;
  ASSERT_EQ(e2e::run("DISPLAY=" + e2e::shared_display().name() + " xdotool " + args, &out), 0)
      << args << "\n" << out;
}

TEST(FileDrop, APdfDroppedFromAFileManagerOpens) {
  e2e::App& app = e2e::shared_app();
  const fs::path pdf = app.work_dir() / "dropped invoice #7.pdf";
  fixtures::write_blank_pdf(pdf, 3);
  const std::string has_document = "return !!document.querySelector('[data-testid=\"save-as\"]')";
  ASSERT_EQ(app.eval(has_document), false) << "a document is open before the drop";
  app.eval(
      "window.__e2e_drops = [];"
      "window.__vellumark_listen('file-dropped', (p) => window.__e2e_drops.push(p));"
      "return null");

  // The drag source sits beside the window (1200 x 800 at the top left of 1400 x 1000).
  const fs::path log = app.work_dir() / "drag-source.log";
  e2e::Process source = e2e::Process::spawn({VM_DRAG_SOURCE, file_uri(pdf), "1260", "860"},
                                            {{"DISPLAY", e2e::shared_display().name()}}, log);
  ASSERT_TRUE(wait_for_text(log, "ready", 20s)) << read_text(log);
  xdotool("search --sync --onlyvisible --name '^drag source$'");
  std::this_thread::sleep_for(300ms);

  // Press on the source, move in steps onto the page, release. X drag and drop on a loaded
  // machine can lose a drop (the web view answers the motion from its web process, late): the
  // drag is tried up to three times; one drop must open the file.
  const auto drag = [&] {
    xdotool("mousemove 1310 910 mousedown 1");
    for (const char* at : {"1300 900", "1280 880", "1200 800", "1000 650", "800 500", "600 420", "600 400"}) {
      std::this_thread::sleep_for(120ms);
      xdotool(std::string("mousemove ") + at);
    }
    for (const char* at : {"604 402", "608 404", "604 402", "600 400"}) {
      std::this_thread::sleep_for(300ms);
      xdotool(std::string("mousemove ") + at);
    }
    std::this_thread::sleep_for(500ms);
    xdotool("mouseup 1");
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    drag();
    // The drag took place: the window asked the source for the file.
    ASSERT_TRUE(wait_for_text(log, "drag-data-get", 10s)) << read_text(log);
    bool dropped = false;
    for (int i = 0; i < 50 && !dropped; ++i) {
      dropped = !app.eval("return window.__e2e_drops").empty();
      if (!dropped) std::this_thread::sleep_for(100ms);
    }
    if (dropped) break;
  }
  Json drops, opened;
  for (int i = 0; i < 100; ++i) {
    drops = app.eval("return window.__e2e_drops");
    opened = app.eval(has_document);
    if (!drops.empty() && opened == true) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(drops, (Json::array({Json{{"path", pdf.string()}}}))) << read_text(log);
  EXPECT_EQ(opened, true) << app.stderr_text();
  // The interface is still the app's own page (the view did not navigate to the file).
  EXPECT_EQ(app.eval("return location.protocol"), "vellumark:");
  source.stop();
}

}  // namespace
