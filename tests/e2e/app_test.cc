// The application around the bridge: the window, a PDF given on the command line, the port
// when a second instance starts, and a clean exit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>
#include <thread>

#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(App, OneWindowTitledVellumarkOf1200By800) {
  e2e::App& app = e2e::shared_app();
  std::string tree;
  ASSERT_EQ(e2e::run("DISPLAY=" + e2e::shared_display().name() + " xwininfo -root -tree", &tree), 0);
  // WM_CLASS ("app.vellumark.desktop" "App.vellumark.desktop"): the instance is the program
  // name, the installed desktop entry's name and StartupWMClass (also the Wayland app id).
  EXPECT_NE(tree.find("\"Vellumark\": (\"app.vellumark.desktop\" \"App.vellumark.desktop\")  "
                      "1200x800"),
            std::string::npos)
      << tree;
  EXPECT_EQ(app.eval("return [window.innerWidth, typeof window.__vellumark_invoke]"),
            (Json{1200, "function"}));
}

TEST(App, ContactSupportEmitsOneEventToTheListeners) {
  e2e::App& app = e2e::shared_app();
  app.eval(
      "window.__e2e_events = [];"
      "window.__vellumark_listen('menu-contact-support', (p) => window.__e2e_events.push(p === undefined));"
      "return null");
  // F10 opens the menu bar; Left wraps to "Help", Down selects "Contact Support".
  std::string out;
  const std::string xdo = "DISPLAY=" + e2e::shared_display().name() + " xdotool ";
  e2e::run(xdo + "search --name '^Vellumark$' windowfocus --sync", &out);
  e2e::run(xdo + "key F10", &out);
  std::this_thread::sleep_for(300ms);
  e2e::run(xdo + "key Left", &out);
  std::this_thread::sleep_for(200ms);
  e2e::run(xdo + "key Down", &out);
  std::this_thread::sleep_for(200ms);
  e2e::run(xdo + "key Return", &out);
  Json events;
  for (int i = 0; i < 50; ++i) {
    events = app.eval("return window.__e2e_events");
    if (!events.empty()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(events, (Json{true}));
}

TEST(App, FileOnTheCommandLineIsOpenedOnceThePageIsReady) {
  const fs::path dir = fs::temp_directory_path() / ("vm-e2e-start-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fixtures::write_blank_pdf(dir / "given.pdf", 2);
  {
    e2e::AppOptions options;
    options.args = {(dir / "given.pdf").string()};
    e2e::App app(e2e::shared_display(), options);
    // The document is open: the placeholder page records it; the interface shows "Save As",
    // which exists only while a document is open.
    const Json opened = app.eval(
        "for (let i = 0; i < 200; i++) {"
        "  if (window.__vellumark_opened) return window.__vellumark_opened.page_count;"
        "  if (document.querySelector('[data-testid=\\\"save-as\\\"]')) return 2;"
        "  await new Promise(r => setTimeout(r, 50));"
        "}"
        "return null");
    if (fs::exists(e2e::source_dir() / "lib" / "libpdfium.so")) EXPECT_EQ(opened, 2);
    std::ifstream in(app.data_dir() / "last_directories.json");
    ASSERT_TRUE(in);
    EXPECT_EQ(Json::parse(in).at("open"), dir.string());
  }
  fs::remove_all(dir);
}

TEST(App, SecondInstanceCannotBindThePortAndRunsOn) {
  e2e::App& first = e2e::shared_app();
  e2e::AppOptions options;
  options.port = first.port();
  options.wait_for_bridge = false;
  e2e::App second(e2e::shared_display(), options);
  const std::string expected = "[tutorial-server] Failed to bind port " +
                               std::to_string(first.port()) + ": Address already in use";
  for (int i = 0; i < 200 && second.stderr_text().find(expected) == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(second.stderr_text().find(expected), std::string::npos) << second.stderr_text();
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(second.process().running());
  EXPECT_EQ(first.client().request(R"({"type":"ping"})"), R"({"ok":true})");
}

// The processes (other than this one) whose environment mentions `text`.
std::vector<std::string> processes_mentioning(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stoi(name) == getpid()) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    const std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (env.find(text) == std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string c;
    std::getline(comm, c);
    found.push_back(name + " " + c);
  }
  return found;
}

TEST(App, StoppingAnAppLeavesNoProcessOfItsOwnBehind) {
  std::string scratch;
  {
    e2e::App app(e2e::shared_display());
    scratch = app.work_dir().string();
    // Running: the app and what it started carry its scratch directory in their environment.
    EXPECT_EQ(app.eval("return 1"), 1);
    EXPECT_FALSE(processes_mentioning(scratch).empty());
  }
  std::vector<std::string> left;
  for (int i = 0; i < 20; ++i) {
    left = processes_mentioning(scratch);
    if (left.empty()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST(App, DefaultPortIs9876AndTermEndsTheAppCleanly) {
  e2e::Client probe(9876);
  if (probe.connected()) GTEST_SKIP() << "port 9876 is in use by another program";
  e2e::AppOptions options;
  options.env = {{"VELLUMARK_TEST_BRIDGE_PORT", std::nullopt}};
  options.args = {"--automation"};
  options.port = 9876;
  e2e::App app(e2e::shared_display(), options);
  EXPECT_NE(app.stderr_text().find("[tutorial-server] Listening on 127.0.0.1:9876\n"),
            std::string::npos);
  const int status = app.process().stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
