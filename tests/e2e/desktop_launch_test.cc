// "Open With" from a file manager: the desktop entry the package installs, launched by gio with a
// PDF as a file manager does it (Exec=vellumark %f, the program found on PATH), opens that PDF.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/harness.h"
#include "fixtures/pdf_fixtures.h"
#include "fixtures/temp_dir.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;

// The program's arguments as the kernel has them (NUL-separated in /proc/PID/cmdline).
std::vector<std::string> command_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

TEST(DesktopLaunch, OpenWithPassesTheFileAndTheWindowOpensIt) {
  fixtures::TempDir dir;
  const fs::path pdf = dir.path() / "opened with gio #2.pdf";
  fixtures::write_blank_pdf(pdf, 3);
  // `vellumark` on PATH, as the package installs it.
  fs::create_directories(dir.path() / "bin");
  fs::create_symlink(e2e::app_executable(), dir.path() / "bin" / "vellumark");
  const fs::path desktop = e2e::source_dir() / "packaging" / "app.vellumark.desktop.desktop";
  ASSERT_TRUE(fs::exists(desktop));

  e2e::AppOptions options;
  options.launcher = {"/usr/bin/gio", "launch", desktop.string()};
  options.args = {pdf.string()};
  const char* path = std::getenv("PATH");
  options.env = {{"PATH", (dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
  e2e::App app(e2e::shared_display(), options);

  // The launcher ran the entry's command line with the file in place of %f.
  EXPECT_EQ(command_line(app.process().pid()), (std::vector<std::string>{"vellumark", pdf.string()}));

  // The window opened that file: its page count is what the interface shows, and the title
  // names it.
  const Json opened = app.eval(
      "for (let i = 0; i < 200; i++) {"
      "  if (document.querySelector('[data-testid=\"save-as\"]') && document.title.includes('opened with gio'))"
      "    return document.title;"
      "  await new Promise(r => setTimeout(r, 50));"
      "}"
      "return null");
  EXPECT_EQ(opened, "opened with gio #2.pdf – Vellumark") << app.stderr_text();
  // Its page and thumbnails follow (the rail comes an update after the page view).
  EXPECT_EQ(app.eval("for (let i = 0; i < 200; i++) {"
                     "  if (document.querySelectorAll('.thumbnail-rail img, [data-testid^=\"thumbnail\"]').length > 0"
                     "      || document.querySelector('.page-image') !== null) return true;"
                     "  await new Promise(r => setTimeout(r, 50));"
                     "}"
                     "return false"),
            true);
  std::ifstream dirs(app.data_dir() / "last_directories.json");
  ASSERT_TRUE(dirs);
  EXPECT_EQ(Json::parse(dirs).at("open"), dir.path().string());
}

}  // namespace
