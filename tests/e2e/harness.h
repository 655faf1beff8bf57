// End-to-end harness: the real app under its own Xvfb, driven through the automation bridge
// exactly as any client would drive it.
//
// Usage from a test file (see tests/e2e/CMakeLists.txt, vm_e2e_test):
//   e2e::App& app = e2e::shared_app();        // one app per test process, started on first use
//   auto reply = app.client().request(R"({"type":"eval","js":"return 1+1"})");
//   e2e::Json v = app.eval("return document.title");
// Each app gets a fresh temporary data directory (VELLUMARK_DATA_DIR), scripted dialogs
// (VELLUMARK_TEST_DIALOGS, answers appended with answer_dialogs), a free bridge port, and the
// environment WebKitGTK needs headless, with a session bus of its own. Everything started is
// stopped at teardown: WebKit's helper processes and whatever was started on the app's bus
// (the accessibility bus launcher and its daemon) included.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/pdf_fixtures.h"

namespace e2e {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A child process, killed (SIGTERM, then SIGKILL after `grace`) and reaped when the owner goes.
class Process {
 public:
  Process() = default;
  // Starts `argv` with the current environment plus `env` (value nullopt: removed), standard
  // output and error appended to `log` (or /dev/null), in `cwd` (or the current directory).
  static Process spawn(const std::vector<std::string>& argv,
                       const std::map<std::string, std::optional<std::string>>& env = {},
                       const std::optional<fs::path>& log = std::nullopt,
                       const std::optional<fs::path>& cwd = std::nullopt,
                       int pass_fd = -1);
  Process(Process&& o) noexcept;
  Process& operator=(Process&& o) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Takes charge of a child of this process that it did not spawn itself (a process a
  // launcher started and left behind, inherited as the subreaper).
  static Process adopt(pid_t pid);

  pid_t pid() const { return pid_; }
  bool running();
  // Waits up to `limit` for the process to end on its own; true when it did. Its process group
  // is left alone then: what it started and left running there is someone else's to stop.
  bool wait_for_exit(std::chrono::milliseconds limit, int* status = nullptr);
  // Sends SIGTERM, waits up to `grace`, then SIGKILL; returns the wait status.
  int stop(std::chrono::milliseconds grace = 10s);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// An Xvfb server on a free display (chosen by Xvfb itself).
class Display {
 public:
  Display();
  const std::string& name() const { return name_; }  // ":N"

 private:
  Process xvfb_;
  std::string name_;
};

// A line client of the bridge.
class Client {
 public:
  explicit Client(uint16_t port);
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();
  bool connected() const { return fd_ >= 0; }
  void send(std::string_view bytes);
  // The next reply line (without its line feed), or nullopt on end of input or after `wait`.
  std::optional<std::string> line(std::chrono::milliseconds wait = 20s);
  // Sends one request line and returns the reply line.
  std::optional<std::string> request(std::string_view line, std::chrono::milliseconds wait = 20s);
  // True when the peer closes the connection within `wait` (data before the close is dropped).
  bool closed(std::chrono::milliseconds wait = 5s);

 private:
  int fd_ = -1;
  std::string buffer_;
};

struct AppOptions {
  std::vector<std::string> args;                               // e.g. a PDF to open at start
  std::map<std::string, std::optional<std::string>> env;       // extra environment
  std::optional<uint16_t> port;                                // default: a free port
  bool wait_for_bridge = true;
  std::map<std::string, std::string> data_files;  // written into the data directory first
  // Starts the app as a desktop would: this command (e.g. {"gio", "launch", DESKTOP_FILE})
  // followed by `args`, with the app's environment. The launcher must end with status 0; the
  // app it started is found among the processes this test process inherits, and owned.
  std::vector<std::string> launcher;
};

// The built app, running on `display`.
class App {
 public:
  App(const Display& display, AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  uint16_t port() const { return port_; }
  const fs::path& data_dir() const { return data_dir_; }
  const fs::path& work_dir() const { return root_; }  // a scratch directory for the test
  const fs::path& stderr_path() const { return log_; }
  std::string stderr_text() const;
  Process& process() { return process_; }

  // A connection of its own, kept for the app's life.
  Client& client();
  // Runs script in the page (as the body of an async function) and parses the answer.
  Json eval(const std::string& js);
  // Invokes a command through the page's automation hook and parses the answer.
  Json invoke(const std::string& command, const Json& args = Json::object());

  // Appends answers for the scripted dialogs: a path string, or nullopt for a cancel.
  void answer_dialogs(const std::vector<std::optional<std::string>>& answers);
  // Appends the answer of a multi-select open dialog: these files chosen together.
  void answer_dialog_files(const std::vector<std::string>& files);
  // The dialogs asked so far, one object per call (scripted_dialogs.h describes the record).
  std::vector<Json> dialog_calls() const;

  // Waits until the bridge answers and the page has signalled ready (script runs).
  void wait_until_ready(std::chrono::seconds limit = 60s);

 private:
  fs::path root_, data_dir_, answers_, log_;
  uint16_t port_ = 0;
  Process bus_;  // the app's own session bus
  Process process_;
  std::unique_ptr<Client> client_;
};

// One display and one app for the whole test process (started on first use, stopped at exit).
const Display& shared_display();
App& shared_app();

// A free TCP port on 127.0.0.1 (bound once to find it, then released).
uint16_t free_port();

// Shell commands and quoting, shared with the other tests.
using fixtures::quote;
using fixtures::run;

// The built executable (VM_E2E_APP overrides it) and the repository root (the app's working
// directory).
fs::path app_executable();
fs::path source_dir();
// Where a test keeps a picture or file for people to look at (tests/output/NAME); the folder
// holding it exists on return.
fs::path artefact_path(const std::string& name);

}  // namespace e2e
