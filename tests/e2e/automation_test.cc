// The automation bridge is off unless asked for: the option, the remembered setting (switched
// in the settings menu) and the window's indicator.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/harness.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Copies until the end of the stream rather than by file size, which suits /proc files, whose
// reported size is 0. A file that can't be opened gives an empty string.
std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The TCP ports process `pid` listens on (its socket inodes matched with /proc/net/tcp).
std::set<int> listening_ports(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    // The link reads like "socket:[12345]": 14 characters, of which 8 come before the number and 1
    // after it, so substr(8, 5) leaves "12345". A descriptor closed since the listing sets `ec`
    // and is skipped.
    if (!ec && target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<int> ports;
  std::istringstream table(read_text("/proc/net/tcp"));
  std::string row;
  // Drops the heading row.
  std::getline(table, row);
  while (std::getline(table, row)) {
    std::istringstream f(row);
    std::string sl, local, remote, st, queues, timer, retr, uid, timeout, inode;
    if (!(f >> sl >> local >> remote >> st >> queues >> timer >> retr >> uid >> timeout >> inode)) {
      continue;
    }
    // State 0A is a listening socket. The address is 8 hex digits and a colon, so the port starts
    // at index 9: "0100007F:2694" gives 2694, which is 9876 in decimal.
    if (st == "0A" && inodes.contains(inode)) ports.insert(std::stoi(local.substr(9), nullptr, 16));
  }
  return ports;
}

// Waits until the app's window is shown (so its start-up, the bridge's included, is done).
void wait_for_window(e2e::App& app) {
  std::string out;
  // The title alone would also match the shared app's window on this display, hence the process
  // id. The timeout ends a search that would otherwise wait forever for a window that never comes.
  const int rc = e2e::run("DISPLAY=" + e2e::shared_display().name() +
                              " timeout 60 xdotool search --sync --onlyvisible --pid " +
                              std::to_string(app.process().pid()) + " --name '^Vellumark$'",
                          &out);
  ASSERT_EQ(rc, 0) << out << app.stderr_text();
}

// Polls `js` (returning true or false) until it returns true, for at most 10 s.
bool eventually(e2e::App& app, const std::string& js) {
  for (int i = 0; i < 100; ++i) {
    // Compared with true, so a null or other value counts as "not yet".
    if (app.eval(js) == true) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

const char* kIndicatorShown = "return !!document.querySelector('[data-testid=\"automation-indicator\"]')";

TEST(Automation, APlainStartDoesNotListen) {
  e2e::AppOptions options;
  options.env = {{"VELLUMARK_AUTOMATION", "0"}};  // the test port alone would ask for it
  // There is no bridge to wait for here, so the window serves as the sign that start-up is over.
  options.wait_for_bridge = false;
  e2e::App app(e2e::shared_display(), options);
  wait_for_window(app);
  std::this_thread::sleep_for(1s);
  // An app that had crashed would have no ports either and would pass the next checks.
  ASSERT_TRUE(app.process().running()) << app.stderr_text();
  EXPECT_EQ(listening_ports(app.process().pid()), std::set<int>{});
  EXPECT_FALSE(e2e::Client(app.port()).connected());
  EXPECT_EQ(app.stderr_text().find("[tutorial-server] Listening"), std::string::npos);
}

TEST(Automation, TheOptionTurnsItOnTheWindowShowsItAndTheSettingCannotTurnItOff) {
  e2e::AppOptions options;
  // Turned off in the environment, so that the option alone can be what starts the bridge.
  options.env = {{"VELLUMARK_AUTOMATION", "0"}};
  options.args = {"--automation"};
  e2e::App app(e2e::shared_display(), options);
  EXPECT_EQ(listening_ports(app.process().pid()), std::set<int>{app.port()});
  const Json status = app.invoke("get_automation");
  // `remembered` stays false: the option holds for this run and is not stored as the setting.
  EXPECT_EQ(status, (Json{{"listening", true}, {"port", app.port()}, {"remembered", false},
                          {"required", true}}));
  EXPECT_TRUE(eventually(app, kIndicatorShown));
  const Json after = app.invoke("set_automation", {{"enabled", false}});
  // The request to switch off is answered with the unchanged state, and the ping shows that the
  // bridge still serves.
  EXPECT_EQ(after.at("listening"), true) << after;
  EXPECT_EQ(app.client().request(R"({"type":"ping"})"), R"({"ok":true})");
}

TEST(Automation, TheRememberedSettingTurnsItOnAndTheSettingsDialogTurnsItOff) {
  e2e::AppOptions options;
  options.env = {{"VELLUMARK_AUTOMATION", "0"}};
  options.data_files = {{"settings.json", R"({"automation": true})"}};
  e2e::App app(e2e::shared_display(), options);
  EXPECT_EQ(app.invoke("get_automation").at("remembered"), true);
  EXPECT_TRUE(eventually(app, kIndicatorShown));
  // The user opens the Settings dialog from the settings menu, unticks the switch and saves.
  EXPECT_EQ(app.eval("const q = (id) => document.querySelector(`[data-testid=\"${id}\"]`);"
                     "const wait = () => new Promise(r => setTimeout(r, 100));"
                     "q('settings').click(); await wait();"
                     "q('open-settings').click();"
                     "let box = null;"
                     "for (let i = 0; i < 50 && !box; i++) { await wait(); box = q('settings-automation'); }"
                     "if (!box || !box.checked) return 'no ticked switch';"
                     "box.click(); await wait();"
                     "if (box.checked) return 'still ticked';"
                     "setTimeout(() => q('settings-save').click(), 50);"
                     "return 'saving'"),
            "saving");
  // The bridge stops some time after the click, so the ports are polled for about 10 s.
  bool stopped = false;
  for (int i = 0; i < 100 && !stopped; ++i) {
    stopped = listening_ports(app.process().pid()).empty();
    if (!stopped) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(e2e::Client(app.port()).connected());
  // The choice must also reach the file, not just stop the running bridge.
  EXPECT_EQ(Json::parse(read_text(app.data_dir() / "settings.json")).at("automation"), false);
  EXPECT_NE(app.stderr_text().find("[tutorial-server] Stopped listening"), std::string::npos);
}

}  // namespace
