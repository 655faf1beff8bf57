// The automation bridge's listener: TCP on the loopback address, one thread per connection,
// each answering request lines in order (protocol.h).
//
// Checks beyond the plain protocol, as local control ports need them:
//  - a connection whose peer socket belongs to another OS user (looked up in /proc/net/tcp) is
//    closed at once with a "[tutorial-server]" line;
//  - a line that looks like HTTP (a browser page posting to the port) closes the connection;
//  - a request line longer than `max_line` bytes closes the connection;
//  - at most `max_connections` connections are served at once; extra ones are closed;
//  - a connection that sends nothing for `idle_timeout` (between requests) is closed, so idle
//    clients cannot hold every place;
//  - a connection thread that cannot be started closes that connection; the listener goes on.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "bridge/protocol.h"
#include "bridge/answers.h"

namespace bridge {

// Owns one file descriptor (socket); move-only, closes on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Starts a thread running `body`; nullopt when the system refuses. A seam so the failure path
// can be tested.
using StartThread = std::function<std::optional<std::thread>(std::function<void()> body)>;
std::optional<std::thread> start_system_thread(std::function<void()> body);

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 9876;  // 0: any free port (tests)
  std::chrono::steady_clock::duration timeout = kAnswerTimeout;
  // After a timeout, how long the page gets to answer a trivial script (Patience::probe; zero:
  // no probe), and who hears that it did not (called on a connection thread).
  std::chrono::steady_clock::duration probe_timeout = {};
  std::function<void()> page_not_answering;
  std::size_t max_line = 1 << 20;
  std::size_t max_connections = 32;
  std::chrono::steady_clock::duration idle_timeout = std::chrono::seconds(30);
  std::string proc_net_tcp = "/proc/net/tcp";
  StartThread start_thread = &start_system_thread;
  // Receives each complete log line (with its line feed); default: standard error.
  std::function<void(std::string_view)> log;
};

// The uid owning the TCP socket whose local end is local_addr:local_port and whose remote end is
// remote_addr:remote_port, read from the text of /proc/net/tcp. Addresses are raw in_addr values
// (network byte order, as s_addr holds them); ports are host order.
std::optional<uid_t> tcp_socket_uid(std::string_view proc_net_tcp, uint32_t local_addr,
                                    uint16_t local_port, uint32_t remote_addr,
                                    uint16_t remote_port);

class Server {
 public:
  // `evaluate` runs a script in the page (protocol.h); each answer is logged as a
  // "[tutorial-ipc] Got result: " line and handed to the request that ran the script.
  explicit Server(Evaluate evaluate, ServerOptions options = {});
  ~Server();  // stops the listener, cuts every connection, ends waits, joins all threads
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  enum class Start { Listening, BindFailed, ThreadFailed };
  // Binds and listens, then starts the listener thread. On a bind failure logs
  // "[tutorial-server] Failed to bind port N: <system text>" (the app runs on without the
  // bridge); a listener thread that cannot be started is reported as ThreadFailed.
  Start start();
  uint16_t port() const { return bound_port_; }

 private:
  struct Connection {
    std::thread thread;
    int fd = -1;  // for cutting at shutdown; owned by the thread's Fd
    bool done = false;
  };

  void listen_loop();
  void accept_one(Fd conn, uint32_t peer_addr, uint16_t peer_port);
  void serve(Fd conn);
  bool peer_is_same_user(uint32_t peer_addr, uint16_t peer_port);
  void reap_finished();  // joins connection threads that have ended (mutex_ held)
  void log(std::string_view line) const;

  Evaluate evaluate_;
  Answers answers_;
  ServerOptions options_;
  Fd listener_;
  uint32_t bound_addr_ = 0;
  uint16_t bound_port_ = 0;
  std::thread listen_thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  uint64_t next_id_ = 0;
  std::map<uint64_t, Connection> connections_;
};

}  // namespace bridge
