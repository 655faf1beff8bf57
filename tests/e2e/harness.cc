/*
 * Runs the app under test on a private virtual X display and drives it over a line-based JSON
 * connection on loopback. Process starts, tracks and ends the programs; Display and App build on
 * it, and App talks to its program through a Client. A Display must exist before an App: its
 * constructor makes the test process a subreaper, so programs whose parent has ended become its
 * children and can be found, adopted or killed. The set of live pids, guarded by a mutex,
 * separates programs still owned by a Process from such orphans.
 */
#include "e2e/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// A file that can't be opened reads as an empty string. The /proc scans depend on this, since a
// process may vanish between listing its directory and reading its files.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path make_temp_dir() {
  // mkdtemp replaces the X's in place, so the pattern has to be a mutable string, and it holds the
  // real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "vm-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The processes spawned by this test process and not yet stopped.
std::mutex g_live_mutex;
// spawn and adopt add a pid; wait_for_exit and stop remove it once the process has been dealt
// with.
std::set<pid_t> g_live;

bool is_live(pid_t pid) {
  std::lock_guard lock(g_live_mutex);
  return g_live.contains(pid);
}

// Programs an app starts in the background: WebKit's helpers, and the session bus services
// that the toolkit activates (accessibility bus launcher, registry, their bus daemons).
bool is_background_helper(const std::string& comm) {
  // Prefixes are compared because the kernel cuts comm to 15 characters and /proc appends a
  // newline: WebKitNetworkProcess reads as "WebKitNetworkPr\n".
  for (const char* prefix : {"WebKit", "dbus-daemon", "dbus-launch", "at-spi"}) {
    if (comm.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Background helpers outlive a stopped app (they detach from its process group); as a
// subreaper the test process inherits them and ends them here, so a test run leaves nothing
// behind. Processes this test process spawned itself and still runs are left alone.
void reap_orphaned_helpers() {
  const pid_t self = getpid();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_text(entry.path() / "stat");
    // The stat line reads "pid (comm) state ppid ...", and comm may itself contain spaces or
    // parentheses, so parsing starts after the last one. In "812 (a) b) S 640" the text from two
    // characters past that parenthesis is "S 640", giving state S and parent 640.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid;
    if (!(rest >> state >> ppid) || ppid != self) continue;
    std::string comm = read_text(entry.path() / "comm");
    const pid_t pid = std::stoi(name);
    // Both conditions are needed: a dbus-daemon started by start_session_bus has a helper's name
    // too, and only its entry in g_live keeps it running while its Process is in use.
    if (!is_background_helper(comm) || is_live(pid)) continue;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

// A child of this process (inherited as the subreaper) running `exe`, not spawned by it.
std::optional<pid_t> inherited_child_running(const fs::path& exe) {
  const pid_t self = getpid();
  std::error_code ec;
  // The exe link in /proc holds a resolved path, so the wanted path has its symbolic links
  // resolved before the two are compared.
  const fs::path wanted = fs::canonical(exe, ec);
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid;
    if (!(rest >> state >> ppid) || ppid != self) continue;
    const pid_t pid = std::stoi(name);
    if (is_live(pid)) continue;
    // With an error code, a process that has ended or whose link can't be read is passed over
    // instead of throwing.
    if (fs::read_symlink(entry.path() / "exe", ec) == wanted && !ec) return pid;
  }
  return std::nullopt;
}

// The first line a started program writes to the pipe `fd` (its display number, its bus
// address), waiting at most 30 s; closes `fd`. Empty when nothing came.
std::string read_first_line(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Short polls let the deadline be checked about five times a second. If the program exits
    // without writing, read returns 0 and the loop ends early, provided the caller has closed its
    // own copy of the write end.
    if (::poll(&p, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  ::close(fd);
  return line;
}

}  // namespace

fs::path app_executable() {
  // VM_E2E_APP runs the same tests against another build of the app.
  if (const char* other = std::getenv("VM_E2E_APP"); other && *other) return other;
  return VM_VELLUMARK_EXE;
}
fs::path source_dir() { return VM_SOURCE_DIR; }

// Only the parent directory is created; a caller that wants `name` itself to be a directory has to
// create it.
fs::path artefact_path(const std::string& name) {
  auto path = source_dir() / "tests" / "output" / name;
  fs::create_directories(path.parent_path());
  return path;
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reads back. The
// socket is closed again, so the number is not reserved for the caller.
uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// --- Process -----------------------------------------------------------------------------------

Process Process::spawn(const std::vector<std::string>& argv,
                       const std::map<std::string, std::optional<std::string>>& env,
                       const std::optional<fs::path>& log, const std::optional<fs::path>& cwd,
                       int pass_fd) {
  // The child gets this process's environment with `env` laid over it: a value replaces or adds a
  // variable, nullopt removes it.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    const auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v) {
      vars[k] = *v;
    } else {
      vars.erase(k);
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [k, v] : vars) env_text.push_back(k + "=" + v);
  // These arrays point into the strings of env_text and argv_copy, so neither vector may change
  // after this. Everything that allocates is done before fork, because in a child forked from a
  // threaded process another thread's heap lock could stay held forever.
  std::vector<char*> envp, args;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);
  const std::string log_path = log ? log->string() : "/dev/null";
  const std::string dir = cwd ? cwd->string() : "";

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::setpgid(0, 0);
    // The child has just become leader of its own process group, which lets stop() signal its
    // descendants through the negative pid. The log is opened for appending, so successive
    // programs can share one file.
    const int out = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (in >= 0) ::dup2(in, 0);
    if (pass_fd >= 0) ::fcntl(pass_fd, F_SETFD, 0);  // keep it open across exec
    // _exit is used on failure so that the child doesn't run the parent's exit handlers, such as
    // stop_shared, or flush its copied output buffers. A failed chdir ends with 126, a failed exec
    // with 127.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) _exit(126);
    ::execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  {
    std::lock_guard lock(g_live_mutex);
    g_live.insert(pid);
  }
  Process p;
  p.pid_ = pid;
  return p;
}

// The pid must be a child of this process, because running() and stop() collect it with waitpid.
Process Process::adopt(pid_t pid) {
  {
    std::lock_guard lock(g_live_mutex);
    g_live.insert(pid);
  }
  Process p;
  p.pid_ = pid;
  return p;
}

// On success `status` receives the raw waitpid status, to be read with WIFEXITED and WEXITSTATUS.
// The object then lets go of the pid without signalling the group, so what the program left
// running survives; App relies on this for launchers. After a timeout it returns false and the
// process is still owned.
bool Process::wait_for_exit(std::chrono::milliseconds limit, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  if (status) *status = status_.value_or(-1);
  if (pid_ >= 0) {
    std::lock_guard lock(g_live_mutex);
    g_live.erase(pid_);
  }
  pid_ = -1;
  return true;
}

// The source is left with pid -1, so its destructor doesn't stop the process that has moved.
Process::Process(Process&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)), status_(std::exchange(o.status_, std::nullopt)) {}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    // The process held so far is ended first; otherwise its pid would be overwritten and nothing
    // would stop it.
    stop();
    pid_ = std::exchange(o.pid_, -1);
    status_ = std::exchange(o.status_, std::nullopt);
  }
  return *this;
}

Process::~Process() { stop(); }

// Checking also reaps: once waitpid has returned the pid it can't be waited for again, so the
// status is stored and later calls answer from it.
bool Process::running() {
  if (pid_ < 0 || status_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

// Asks with SIGTERM, waits up to `grace`, then kills. Returns the raw wait status, or -1 when no
// process is held, so a second call does nothing.
int Process::stop(std::chrono::milliseconds grace) {
  if (pid_ < 0) return -1;
  if (running()) {
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    if (running()) {
      ::kill(-pid_, SIGKILL);  // the whole process group
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = status;
    }
  }
  ::kill(-pid_, SIGKILL);  // anything left in its group
  {
    std::lock_guard lock(g_live_mutex);
    g_live.erase(pid_);
  }
  pid_ = -1;
  reap_orphaned_helpers();
  return status_.value_or(-1);
}

// --- Display -----------------------------------------------------------------------------------

Display::Display() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Both pipe ends are close-on-exec, so other children don't inherit them; spawn clears the flag
  // on the write end in this child alone. With -displayfd Xvfb picks a free display number itself
  // and writes it there once it is ready.
  xvfb_ = Process::spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          "1400x1000x24", "-nolisten", "tcp", "-noreset"},
                         {}, std::nullopt, std::nullopt, fds[1]);
  ::close(fds[1]);
  const std::string number = read_first_line(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not report a display");
  name_ = ":" + number;
}

// --- Client ------------------------------------------------------------------------------------

Client::Client(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connection doesn't throw but leaves fd_ at -1, so wait_until_ready can simply probe
  // again. With that value send does nothing and closed returns true.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Client::Client(Client&& o) noexcept : fd_(std::exchange(o.fd_, -1)), buffer_(std::move(o.buffer_)) {}
Client& Client::operator=(Client&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    buffer_ = std::move(o.buffer_);
  }
  return *this;
}
Client::~Client() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops because the kernel may accept only part of the data. MSG_NOSIGNAL turns a broken
// connection into an error instead of a fatal SIGPIPE; the error isn't reported here and shows up
// as a missing reply.
void Client::send(std::string_view s) {
  while (fd_ >= 0 && !s.empty()) {
    const ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Buffered lines are served before the deadline is checked, so they are returned even with a wait
// of zero. If "a\nb" arrives, "a" is returned and "b" stays buffered until its newline comes, even
// across a timeout.
std::optional<std::string> Client::line(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string out = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return out;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (fd_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return std::nullopt;
    buffer_.append(buf, static_cast<std::size_t>(n));
  }
}

// Replies are matched to requests by order alone, so `l` must be a single line. JSON text from
// dump() qualifies, as it escapes newlines inside strings.
std::optional<std::string> Client::request(std::string_view l, std::chrono::milliseconds wait) {
  send(std::string(l) + "\n");
  return line(wait);
}

// Data that arrives while waiting is read and thrown away, so replies still wanted have to be
// fetched with line() first. A reset connection counts as closed.
bool Client::closed(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET || errno == EPIPE;
  }
  return true;
}

// --- App ---------------------------------------------------------------------------------------

namespace {

// Starts a dbus-daemon listening on `socket`, kept in `bus`; returns its address.
std::string start_session_bus(const fs::path& socket, Process& bus) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // --nofork keeps the daemon a direct child, so `bus` holds the pid that has to be stopped. The
  // address is printed once the daemon listens, so reading it also waits for start-up.
  bus = Process::spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + socket.string(),
                        "--print-address=" + std::to_string(fds[1])},
                       {}, std::nullopt, std::nullopt, fds[1]);
  ::close(fds[1]);
  const std::string address = read_first_line(fds[0]);
  if (address.empty()) throw std::runtime_error("dbus-daemon did not report its address");
  return address;
}

}  // namespace

App::App(const Display& display, AppOptions options) {
  root_ = make_temp_dir();
  data_dir_ = root_ / "data";
  answers_ = root_ / "dialog-answers.txt";
  log_ = root_ / "app-stderr.txt";
  // Creates the empty answers file, so it already exists when the app starts.
  std::ofstream(answers_).flush();
  port_ = options.port ? *options.port : free_port();
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", display.name()},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"GSETTINGS_BACKEND", "memory"},
      {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
      {"NO_AT_BRIDGE", "1"},
      {"VELLUMARK_DATA_DIR", data_dir_.string()},
      {"VELLUMARK_TEST_DIALOGS", answers_.string()},
      {"VELLUMARK_TEST_BRIDGE_PORT", std::to_string(port_)},
      {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
      // The desktop's recent files (GtkRecentManager) stay in the test's own directory.
      {"XDG_DATA_HOME", (root_ / "xdg-data").string()},
  };
  fs::create_directories(root_ / "runtime");
  // XDG_RUNTIME_DIR has to be accessible to its owner alone, so the mode is set to 0700 whatever
  // the umask gave.
  fs::permissions(root_ / "runtime", fs::perms::owner_all);
  // A session bus of the app's own, stopped with it: whatever the toolkit activates on it
  // (the accessibility bus launcher and its bus) belongs to this app and ends with it.
  env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(root_ / "runtime" / "bus", bus_);
  // Applied last, so a test can override any default above, including the bus address.
  for (const auto& [k, v] : options.env) env[k] = v;
  // Written before the app starts, so it finds them at start-up. Without such files the data
  // directory is not created here.
  for (const auto& [name, content] : options.data_files) {
    fs::create_directories(data_dir_);
    std::ofstream(data_dir_ / name, std::ios::binary) << content;
  }
  if (options.launcher.empty()) {
    std::vector<std::string> argv = {app_executable().string()};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    process_ = Process::spawn(argv, env, log_, source_dir());
  } else {
    std::vector<std::string> argv = options.launcher;
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    // The launcher must end by itself with status 0 within 30 seconds. Its app then passes to this
    // process, because Display made it a subreaper.
    Process launcher = Process::spawn(argv, env, log_, source_dir());
    int status = -1;
    if (!launcher.wait_for_exit(30s, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error("the launcher failed:\n" + stderr_text());
    }
    // The launcher has ended: the app it started is now this process's child.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::optional<pid_t> launched;
    // Polled because the new process shows the app's path in its exe link only after its exec.
    while (!(launched = inherited_child_running(app_executable())) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    if (!launched) throw std::runtime_error("the launcher started no app:\n" + stderr_text());
    process_ = Process::adopt(*launched);
  }
  if (options.wait_for_bridge) wait_until_ready();
}

// The app is stopped before its bus, and the directory both use is removed last. Setting
// VM_E2E_KEEP to anything, even an empty value, keeps it. The error code stops a failed removal
// from throwing out of the destructor.
App::~App() {
  client_.reset();
  process_.stop();
  bus_.stop();
  std::error_code ec;
  if (!std::getenv("VM_E2E_KEEP")) fs::remove_all(root_, ec);
}

std::string App::stderr_text() const { return read_text(log_); }

void App::wait_until_ready(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // An app that has died is reported at once with its log instead of using up the whole limit.
    if (!process_.running()) {
      throw std::runtime_error("the app exited during start-up:\n" + stderr_text());
    }
    Client probe(port_);
    if (probe.connected()) {
      // The ping shows that the bridge answers, the eval that the page runs scripts; both are
      // needed before a test can start. The reply is JSON, hence the quotes around ready.
      if (probe.request(R"({"type":"ping"})", 5s) == R"({"ok":true})" &&
          probe.request(R"({"type":"eval","js":"return 'ready'"})", 15s) == "\"ready\"") {
        return;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  throw std::runtime_error("the app's bridge did not answer in time:\n" + stderr_text());
}

// Connects on first use and keeps that connection for later eval and invoke calls.
Client& App::client() {
  if (!client_) client_ = std::make_unique<Client>(port_);
  return *client_;
}

// `js` is run as a function body, so it needs a return statement to give a value, as in "return
// 'ready'".
Json App::eval(const std::string& js) {
  const auto reply = client().request(Json{{"type", "eval"}, {"js", js}}.dump());
  if (!reply) throw std::runtime_error("no reply to eval: " + js);
  return Json::parse(*reply);
}

Json App::invoke(const std::string& command, const Json& args) {
  const auto reply =
      client().request(Json{{"type", "invoke"}, {"command", command}, {"args", args}}.dump());
  if (!reply) throw std::runtime_error("no reply to invoke: " + command);
  return Json::parse(*reply);
}

// Each answer is one line of JSON, with null for nullopt, appended after those already queued.
// Quoting keeps a path containing a newline on one line.
void App::answer_dialogs(const std::vector<std::optional<std::string>>& answers) {
  std::ofstream out(answers_, std::ios::app);
  for (const auto& a : answers) out << (a ? Json(*a).dump() : std::string("null")) << "\n";
}

// Writes the whole list as one array on one line, where answer_dialogs writes a line for each
// entry.
void App::answer_dialog_files(const std::vector<std::string>& files) {
  std::ofstream out(answers_, std::ios::app);
  out << Json(files).dump() << "\n";
}

// If the log doesn't exist yet, the result is an empty list.
std::vector<Json> App::dialog_calls() const {
  std::vector<Json> calls;
  std::ifstream in(answers_.string() + ".log");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) calls.push_back(Json::parse(line));
  }
  return calls;
}

// --- Shared instances --------------------------------------------------------------------------

namespace {
std::unique_ptr<Display> g_display;
std::unique_ptr<App> g_app;
// The app goes first because it is a client of the display and would lose its connection if Xvfb
// ended before it.
void stop_shared() {
  g_app.reset();
  g_display.reset();
}
}  // namespace

const Display& shared_display() {
  if (!g_display) {
    g_display = std::make_unique<Display>();
    // Registered at run time, after this file's globals were constructed, so it runs before g_live
    // and its mutex are destroyed; stopping processes still needs both.
    std::atexit(&stop_shared);
  }
  return *g_display;
}

// One app serves all callers in the test process, so documents, templates and settings left by one
// test are seen by the next.
App& shared_app() {
  if (!g_app) g_app = std::make_unique<App>(shared_display());
  return *g_app;
}

}  // namespace e2e
