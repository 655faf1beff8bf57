/*
 * Listens on a TCP port with one thread and gives each admitted connection a thread of its own,
 * which reads request lines, passes them to handle_line and writes back the replies. A new
 * connection is first matched to its owner in the kernel's socket table, then counted against the
 * limit. The listener and connection threads share connections_, guarded by mutex_, and the atomic
 * stopping_. start() sets the bound address and listener_ before its thread exists, because that
 * thread reads them without a lock.
 */
#include "bridge/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace bridge {

Fd& Fd::operator=(Fd&& o) noexcept {
  // Without this check a self-move would close the descriptor and then keep its stale number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::thread> start_system_thread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

namespace {

// Parses "0100007F:2694" (hex address as the kernel prints the raw value, hex port).
bool parse_endpoint(std::string_view text, uint32_t& addr, uint16_t& port) {
  // The widths are fixed: eight digits, a colon and four digits make 13 characters. In
  // "0100007F:2694" the port is 0x2694, which is 9876.
  const auto colon = text.find(':');
  if (colon != 8 || text.size() != 13) return false;
  unsigned long a = 0, p = 0;
  try {
    std::size_t used = 0;
    a = std::stoul(std::string(text.substr(0, 8)), &used, 16);
    // stoul stops at the first character that is not a hex digit, so "0100007G" uses only 7 and is
    // refused.
    if (used != 8) return false;
    p = std::stoul(std::string(text.substr(9)), &used, 16);
    if (used != 4) return false;
  } catch (const std::exception&) {
    return false;
  }
  addr = static_cast<uint32_t>(a);
  port = static_cast<uint16_t>(p);
  return true;
}

// The kernel prints the raw (network order) s_addr as a native integer.
uint32_t printed_addr(uint32_t raw) { return raw; }

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a closed peer an ordinary error; otherwise SIGPIPE would by default end
    // the whole process.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a write error is ignored; the handler goes on reading
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Waits until `fd` has input (or end of input, or an error, which the read then reports);
// false when `limit` passes first.
bool wait_readable(int fd, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Rounded up, so that 0.4 ms left still polls for 1 ms instead of counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // The cap of one minute keeps long limits within poll's int; the loop polls again until the
    // deadline.
    const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60'000)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let the read report it
  }
}

}  // namespace

std::optional<uid_t> tcp_socket_uid(std::string_view table, uint32_t local_addr,
                                    uint16_t local_port, uint32_t remote_addr,
                                    uint16_t remote_port) {
  std::istringstream in{std::string(table)};
  std::string row;
  std::getline(in, row);  // header
  while (std::getline(in, row)) {
    std::istringstream fields(row);
    std::string sl, local, remote, st, queues, timer, retr, uid;
    // The uid is the eighth word, since the two queue sizes are printed as one word joined by a
    // colon, and so are the two timer values. Shorter rows are skipped.
    if (!(fields >> sl >> local >> remote >> st >> queues >> timer >> retr >> uid)) continue;
    uint32_t la, ra;
    uint16_t lp, rp;
    if (!parse_endpoint(local, la, lp) || !parse_endpoint(remote, ra, rp)) continue;
    if (la == printed_addr(local_addr) && lp == local_port && ra == printed_addr(remote_addr) &&
        rp == remote_port) {
      try {
        return static_cast<uid_t>(std::stoul(uid));
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

Server::Server(Evaluate evaluate, ServerOptions options) : options_(std::move(options)) {
  // Every answer is logged on arrival, as the page hands it over.
  auto log = options_.log;
  // The wrapper holds its own copy of the log function, so delivering an answer does not touch the
  // Server object.
  evaluate_ = [inner = std::move(evaluate), log](std::string script, Answers::Deliver deliver) {
    inner(std::move(script), [log, deliver = std::move(deliver)](std::string answer) {
      const std::string line = result_log_line(answer);
      if (log) {
        log(line);
      } else {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }
      deliver(std::move(answer));
    });
  };
}

// The listener is joined first, so no connection can be added after the map is emptied. Waits for
// answers end next, because a connection thread blocked in one would not notice that its socket
// was cut.
Server::~Server() {
  stopping_ = true;
  if (listener_) ::shutdown(listener_.get(), SHUT_RDWR);  // wakes accept()
  if (listen_thread_.joinable()) listen_thread_.join();
  answers_.shutdown();  // ends waits for page answers
  std::map<uint64_t, Connection> connections;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, c] : connections_) {
      if (c.fd >= 0) ::shutdown(c.fd, SHUT_RDWR);
    }
    // Ending threads lock mutex_ to mark themselves done, so joining them under the lock would
    // deadlock. Those that no longer find their id in the emptied map skip the marking.
    connections.swap(connections_);
  }
  for (auto& [id, c] : connections) {
    if (c.thread.joinable()) c.thread.join();
  }
}

// Runs on the caller's, listener's and connections' threads, at times with mutex_ held. A log
// function must therefore cope with concurrent calls and must not destroy the server from within.
void Server::log(std::string_view line) const {
  if (options_.log) {
    options_.log(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

Server::Start Server::start() {
  const std::string port_text = std::to_string(options_.port);
  // Callers pass errno as an argument, so it is read before logging or closing the socket can
  // change it.
  auto fail = [&](int err) {
    log("[tutorial-server] Failed to bind port " + port_text + ": " + std::strerror(err) + "\n");
    return Start::BindFailed;
  };
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fail(errno);
  const int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(options_.port);
  // Only a dotted IPv4 address is accepted; a host name such as "localhost" fails here as EINVAL.
  if (::inet_pton(AF_INET, options_.host.c_str(), &addr.sin_addr) != 1) return fail(EINVAL);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(errno);
  if (::listen(fd.get(), 128) != 0) return fail(errno);
  socklen_t len = sizeof addr;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  // Read back from the socket because port 0 lets the system choose. The address stays in network
  // order and the port is in host order, as tcp_socket_uid expects.
  bound_addr_ = addr.sin_addr.s_addr;
  bound_port_ = ntohs(addr.sin_port);
  listener_ = std::move(fd);

  auto thread = options_.start_thread([this] { listen_loop(); });
  if (!thread) {
    log("[tutorial-server] Failed to start the listener thread\n");
    // Closes the port, so clients are refused instead of queueing for an accept that never comes.
    listener_ = Fd();
    return Start::ThreadFailed;
  }
  listen_thread_ = std::move(*thread);
  log("[tutorial-server] Listening on " + options_.host + ":" + std::to_string(bound_port_) +
      "\n");
  return Start::Listening;
}

void Server::listen_loop() {
  while (!stopping_) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    Fd conn(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
    if (stopping_) break;
    if (!conn) {
      // Failed accepts are ignored; a short pause keeps a persistent failure (no free file
      // descriptors) from spinning.
      if (errno != EINTR && errno != ECONNABORTED) usleep(10'000);
      continue;
    }
    accept_one(std::move(conn), peer.sin_addr.s_addr, ntohs(peer.sin_port));
  }
}

// Both ends of a loopback connection have a row in the table. For a client on port 50000 and a
// server on 9876, the row wanted has local port 50000; the reverse row would name this process's
// own uid. An unreadable table or a missing row counts as another user.
bool Server::peer_is_same_user(uint32_t peer_addr, uint16_t peer_port) {
  std::ifstream in(options_.proc_net_tcp);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  // The peer's socket: its local end is the peer address, its remote end is ours.
  const auto uid = tcp_socket_uid(text.str(), peer_addr, peer_port, bound_addr_, bound_port_);
  return uid && *uid == ::geteuid();
}

void Server::accept_one(Fd conn, uint32_t peer_addr, uint16_t peer_port) {
  if (!peer_is_same_user(peer_addr, peer_port)) {
    log("[tutorial-server] Refused a connection from port " + std::to_string(peer_port) +
        ": it does not belong to this user\n");
    return;
  }
  // Held until the new entry is filled in, so a thread that finishes at once waits here before
  // looking up its id. Ended threads are reaped first, since their entries would still count
  // towards the limit.
  std::lock_guard lock(mutex_);
  reap_finished();
  if (connections_.size() >= options_.max_connections) {
    log("[tutorial-server] Too many connections (" + std::to_string(options_.max_connections) +
        "); closed a new one\n");
    return;
  }
  const uint64_t id = next_id_++;
  const int raw = conn.get();
  // std::function needs a copyable body and Fd can only be moved, so the descriptor travels in a
  // shared_ptr.
  auto shared = std::make_shared<Fd>(std::move(conn));
  auto thread = options_.start_thread([this, id, shared] {
    serve(std::move(*shared));
    std::lock_guard done_lock(mutex_);
    auto it = connections_.find(id);
    if (it != connections_.end()) {
      it->second.fd = -1;
      it->second.done = true;
    }
  });
  if (!thread) {
    log("[tutorial-server] Failed to start a connection thread; closed the connection\n");
    return;  // `shared` (the connection) is released with the failed body
  }
  Connection& c = connections_[id];
  c.fd = raw;
  c.thread = std::move(*thread);
}

// Joining under mutex_ cannot deadlock here: a thread sets `done` as its last step under the same
// lock, so it has nothing left to wait for.
void Server::reap_finished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->second.done && it->second.thread.joinable()) {
      it->second.thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void Server::serve(Fd conn) {
  const Patience patience{options_.timeout, options_.probe_timeout, options_.page_not_answering};
  std::string pending;
  std::vector<char> buffer(8 * 1024);
  // Where the search for a line feed resumes, so bytes already searched are not searched again.
  // After "ab\ncd", line "ab" is handled, "cd" stays and scanned is 2; when "e\n" arrives the
  // search starts at 2 and the line is "cde".
  std::size_t scanned = 0;
  while (!stopping_) {
    if (!wait_readable(conn.get(), options_.idle_timeout)) {
      log("[tutorial-server] Closed a connection idle for " +
          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options_.idle_timeout)
                             .count()) +
          " s\n");
      return;
    }
    const ssize_t n = ::read(conn.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // end of input or read error
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (;;) {
      const std::size_t nl = pending.find('\n', scanned);
      if (nl == std::string::npos) break;
      std::string_view line(pending.data() + start, nl - start);
      scanned = nl + 1;
      start = nl + 1;
      if (line.size() > options_.max_line) {
        log("[tutorial-server] Closed a connection: request line over " +
            std::to_string(options_.max_line) + " bytes\n");
        return;
      }
      if (!is_valid_utf8(line)) return;  // a read error ends the handler
      // Checked before the line is handled, so an HTTP request line ends the connection before its
      // headers or body can be taken for requests.
      if (looks_like_http(trim(line))) {
        log("[tutorial-server] Closed a connection that sent HTTP\n");
        return;
      }
      // Blocks this connection until the line is handled, which keeps replies in request order. No
      // reply means nothing is written.
      if (auto reply = handle_line(line, evaluate_, answers_, patience)) {
        reply->push_back('\n');
        write_all(conn.get(), *reply);
      }
    }
    pending.erase(0, start);
    scanned = pending.size();
    // Catches a line still without its line feed, which would otherwise let `pending` grow without
    // bound.
    if (pending.size() > options_.max_line) {
      log("[tutorial-server] Closed a connection: request line over " +
          std::to_string(options_.max_line) + " bytes\n");
      return;
    }
  }
}

}  // namespace bridge
