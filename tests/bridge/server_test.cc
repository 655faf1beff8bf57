// The listener over real loopback sockets, with a fake page answering each script.
#include "bridge/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace bridge {
namespace {

using namespace std::chrono_literals;

// Runs a real Server on a loopback port and talks to it as a client would: requests go out as JSON
// lines through blocking sockets, and replies and log text are compared with what is expected.
// Fixture starts the server with a callback in place of the page; it answers from a detached
// thread, or stays silent while `answer` is false, which is how timeouts are provoked. Log guards
// its text with a mutex, so a test can read it while the server is still running. The PeerUid test
// at the end needs no sockets: it parses a table given as text.
struct Log {
  std::mutex m;
  std::string text;
  // The returned function holds a pointer to this Log, so the Log has to outlive the server that
  // was given it.
  std::function<void(std::string_view)> sink() {
    return [this](std::string_view line) {
      std::lock_guard l(m);
      text += line;
    };
  }
  std::string get() {
    std::lock_guard l(m);
    return text;
  }
};

// A blocking client with a receive timeout.
class Client {
 public:
  explicit Client(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  bool connected() const { return connected_; }
  void send(std::string_view s) {
    while (!s.empty()) {
      // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns writing to a
      // closed connection into an error return; without it SIGPIPE would end the whole test
      // process. On failure the method returns silently, and the test notices by the reply that
      // does not come.
      const ssize_t n = ::send(fd_.get(), s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      s.remove_prefix(n);
    }
  }
  // One reply line, or nullopt at end of input (or after `wait`).
  std::optional<std::string> line(std::chrono::milliseconds wait = 5s) {
    for (;;) {
      // Bytes after the first line feed stay in buf_, so two replies that arrive in one recv are
      // handed out by two calls, in order.
      if (auto nl = buf_.find('\n'); nl != std::string::npos) {
        std::string out = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return out;
      }
      pollfd p{fd_.get(), POLLIN, 0};
      // `wait` applies to each poll, so a reply that trickles in can take longer than `wait` in
      // total.
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
      char b[4096];
      const ssize_t n = ::recv(fd_.get(), b, sizeof b, 0);
      if (n <= 0) return std::nullopt;
      buf_.append(b, n);
    }
  }
  // True when the server closed the connection (end of input) within `wait`.
  bool closed(std::chrono::milliseconds wait = 5s) {
    pollfd p{fd_.get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char b[4096];
    // Unread replies are thrown away on the way to the end of input, so read the ones you want
    // with line() first. If the bytes run out before the end, recv fails with EAGAIN and the
    // result is false, as poll is not called again.
    for (;;) {
      const ssize_t n = ::recv(fd_.get(), b, sizeof b, MSG_DONTWAIT);
      if (n == 0) return true;
      // A peer that closes while it still has unread input makes TCP send a reset instead of a
      // normal end, so a reset counts as closed too.
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  Fd fd_;
  bool connected_ = false;
  std::string buf_;
};

struct Fixture {
  // Members are destroyed in reverse order, so log and answer must stay above server: its
  // callbacks use both until it is gone.
  Log log;
  std::atomic<bool> answer{true};
  std::unique_ptr<Server> server;

  explicit Fixture(ServerOptions o = {}) {
    // Port 0 lets the system choose a free port, so tests can run side by side; port() tells which
    // one it was.
    o.port = 0;
    o.log = log.sink();
    // Only the default is shortened, to keep the timeout tests quick. A test that sets another
    // value keeps it.
    if (o.timeout == kAnswerTimeout) o.timeout = 300ms;
    // The fake page answers every script with its length, from another thread, as the main
    // thread would.
    server = std::make_unique<Server>(
        [this](std::string script, Answers::Deliver deliver) {
          if (!answer) return;
          // The thread owns deliver and the length and touches nothing of the Fixture, so it may
          // outlive it.
          std::thread([deliver = std::move(deliver), n = script.size()] {
            deliver(std::to_string(n));
          }).detach();
        },
        std::move(o));
    EXPECT_EQ(server->start(), Server::Start::Listening);
  }
  uint16_t port() const { return server->port(); }
};

TEST(Server, LogsListeningAndAnswersLinesInOrder) {
  Fixture f;
  EXPECT_NE(f.log.get().find("[tutorial-server] Listening on 127.0.0.1:" +
                             std::to_string(f.port()) + "\n"),
            std::string::npos);
  Client c(f.port());
  ASSERT_TRUE(c.connected());
  // One write carries an empty line, a ping with spaces and a carriage return around it, and an
  // eval, so the replies show that lines are split and trimmed.
  c.send("\n  {\"type\":\"ping\"}  \r\n{\"type\":\"eval\",\"js\":\"return 1\"}\n");
  EXPECT_EQ(c.line(), R"({"ok":true})");  // the empty line got no reply
  // The page is given the text eval_script builds around the request, so the length to expect is
  // that of the built script, not the 8 characters of "return 1".
  EXPECT_EQ(c.line(), std::to_string(eval_script("return 1").size()));
  c.send("not json\n{\"type\":\"ping\"}\n");
  EXPECT_TRUE(c.line()->starts_with(R"({"error":"parse: )"));
  EXPECT_EQ(c.line(), R"({"ok":true})");  // the connection stays open
}

TEST(Server, AStuckPageIsReportedAfterTheProbeAndTheConnectionGoesOn) {
  // Declared before the Fixture, since the server's callback refers to it and must not outlive it.
  std::atomic<int> told{0};
  ServerOptions o;
  // The next test leaves this at its default and gets the plain "timeout" error; with 100 ms the
  // reply says that the page is not answering.
  o.probe_timeout = 100ms;
  o.page_not_answering = [&] { ++told; };
  Fixture f(std::move(o));
  f.answer = false;
  Client c(f.port());
  c.send("{\"type\":\"eval\",\"js\":\"while(true){}\"}\n");
  EXPECT_EQ(c.line(), R"({"error":"timeout: the page is not answering"})");
  EXPECT_EQ(told, 1);
  f.answer = true;
  c.send("{\"type\":\"eval\",\"js\":\"return 1\"}\n");
  EXPECT_EQ(c.line(), std::to_string(eval_script("return 1").size()));
  // Still 1: a request that is answered does not report the page again.
  EXPECT_EQ(told, 1);
}

TEST(Server, TimeoutThenTheNextRequestIsServed) {
  Fixture f;
  f.answer = false;
  Client c(f.port());
  c.send("{\"type\":\"eval\",\"js\":\"return 1\"}\n");
  EXPECT_EQ(c.line(), R"({"error":"timeout"})");
  f.answer = true;
  c.send("{\"type\":\"ping\"}\n");
  EXPECT_EQ(c.line(), R"({"ok":true})");
}

TEST(Server, RequestSplitAcrossWritesIsOneLine) {
  Fixture f;
  Client c(f.port());
  c.send("{\"type\":");
  // The pause makes it likely that the server reads the first half by itself; without it both
  // writes could arrive together and nothing would be split.
  std::this_thread::sleep_for(50ms);
  c.send("\"ping\"}\n");
  EXPECT_EQ(c.line(), R"({"ok":true})");
}

TEST(Server, HttpLooksAreCutOff) {
  // HTTP shows itself in two ways here: by a request line at the start, and by a header line after
  // a valid ping, which is still answered.
  for (std::string first : {"POST / HTTP/1.1\r\n", "{\"type\":\"ping\"}\nHost: 127.0.0.1\r\n"}) {
    // A new server for each case, so the log line of the first case cannot satisfy the check of
    // the second.
    Fixture f;
    Client c(f.port());
    c.send(first + "Content-Type: text/plain\r\n\r\n{\"type\":\"eval\",\"js\":\"x\"}\n");
    if (first.starts_with("{")) {
      EXPECT_EQ(c.line(), R"({"ok":true})");
    }
    EXPECT_TRUE(c.closed()) << first;
    EXPECT_NE(f.log.get().find("[tutorial-server] Closed a connection that sent HTTP"),
              std::string::npos);
  }
}

TEST(Server, OverlongLineIsCutOffWithOrWithoutItsLineFeed) {
  for (bool with_newline : {false, true}) {
    ServerOptions o;
    o.max_line = 1000;
    Fixture f(o);
    Client c(f.port());
    // This makes 3023 bytes against a limit of 1000. Without the line feed the server has to act
    // on the length alone, as the line never ends.
    std::string line = "{\"type\":\"eval\",\"js\":\"" + std::string(3000, 'a') + "\"}";
    if (with_newline) line += "\n";
    c.send(line);
    EXPECT_TRUE(c.closed()) << with_newline;
    EXPECT_NE(f.log.get().find("request line over 1000 bytes"), std::string::npos);
  }
}

TEST(Server, LineAtTheLimitIsServed) {
  ServerOptions o;
  o.max_line = 1000;
  Fixture f(o);
  Client c(f.port());
  std::string line = R"({"type":"ping"})";
  // The ping is 15 bytes, so 985 spaces bring it to exactly 1000. The line feed sent after it does
  // not count towards the limit.
  line += std::string(1000 - line.size(), ' ');
  c.send(line + "\n");
  EXPECT_EQ(c.line(), R"({"ok":true})");
}

TEST(Server, InvalidUtf8EndsTheConnection) {
  Fixture f;
  Client c(f.port());
  // The byte 0xFF never occurs in valid UTF-8. Text that is merely not JSON gets an error reply
  // and keeps its connection; this loses it.
  c.send("{\"type\":\"ping\",\"x\":\"\xFF\"}\n");
  EXPECT_TRUE(c.closed());
}

TEST(Server, ConnectionsBeyondTheCapAreClosed) {
  ServerOptions o;
  o.max_connections = 2;
  Fixture f(o);
  Client a(f.port()), b(f.port());
  a.send("{\"type\":\"ping\"}\n");
  b.send("{\"type\":\"ping\"}\n");
  // Waiting for both replies makes sure that the server has taken in both connections before the
  // third one arrives.
  ASSERT_EQ(a.line(), R"({"ok":true})");
  ASSERT_EQ(b.line(), R"({"ok":true})");
  Client c(f.port());
  EXPECT_TRUE(c.closed());
  EXPECT_NE(f.log.get().find("[tutorial-server] Too many connections (2)"), std::string::npos);
  {
    Client gone = std::move(a);  // closing one frees a place
  }
  // The server needs a moment to notice the closed socket before the place is free.
  std::this_thread::sleep_for(100ms);
  Client d(f.port());
  d.send("{\"type\":\"ping\"}\n");
  EXPECT_EQ(d.line(), R"({"ok":true})");
}

TEST(Server, FailedThreadStartClosesThatConnectionAndTheListenerGoesOn) {
  std::atomic<int> calls{0};
  ServerOptions o;
  o.start_thread = [&](std::function<void()> body) -> std::optional<std::thread> {
    // Call 2 is the thread for the first connection, and nullopt plays a failed start. Call 3, for
    // `next`, goes through to the real function.
    if (++calls == 2) return std::nullopt;  // call 1 is the listener itself
    return start_system_thread(std::move(body));
  };
  Fixture f(o);
  Client refused(f.port());
  EXPECT_TRUE(refused.closed());
  EXPECT_NE(f.log.get().find("[tutorial-server] Failed to start a connection thread"),
            std::string::npos);
  Client next(f.port());
  next.send("{\"type\":\"ping\"}\n");
  EXPECT_EQ(next.line(), R"({"ok":true})");
}

TEST(Server, PeerNotFoundAsThisUserIsRefused) {
  const auto table = std::filesystem::temp_directory_path() / "vm_bridge_empty_tcp";
  // The table has its heading but no rows, so no user can be found for the client's socket.
  std::ofstream(table) << "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                          "retrnsmt   uid  timeout inode\n";
  ServerOptions o;
  o.proc_net_tcp = table.string();
  Fixture f(o);
  Client c(f.port());
  c.send("{\"type\":\"ping\"}\n");
  EXPECT_TRUE(c.closed());
  EXPECT_NE(f.log.get().find("[tutorial-server] Refused a connection"), std::string::npos);
  std::filesystem::remove(table);
}

TEST(Server, SecondBindOnTheSamePortFailsWithTheSystemText) {
  Fixture first;
  Log log;
  ServerOptions o;
  o.port = first.port();
  o.log = log.sink();
  // Built directly because Fixture would replace the port with 0 and expects the start to succeed.
  Server second([](std::string, Answers::Deliver) {}, o);
  EXPECT_EQ(second.start(), Server::Start::BindFailed);
  EXPECT_EQ(log.get(), "[tutorial-server] Failed to bind port " + std::to_string(first.port()) +
                           ": Address already in use\n");
}

TEST(Server, ShutdownEndsAWaitingConnectionAtOnce) {
  ServerOptions o;
  o.timeout = 60s;
  auto f = std::make_unique<Fixture>(o);
  f->answer = false;
  Client c(f->port());
  c.send("{\"type\":\"eval\",\"js\":\"x\"}\n");
  // Gives the server time to take the request, so that the shutdown meets a connection waiting for
  // its answer.
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  f.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Server, ClientsAskingAtOnceEachGetTheirOwnAnswer) {
  // The page answers every script with the script itself, after a delay that makes the
  // answers arrive in a different order from the requests.
  Log log;
  ServerOptions o;
  o.port = 0;
  o.log = log.sink();
  std::atomic<int> calls{0};
  Server server(
      [&](std::string script, Answers::Deliver deliver) {
        // Call 0 waits 80 ms and call 7 waits 10 ms, so of eight requests made at about the same
        // time the last is answered first. Call 8 starts again at 80 ms.
        const int delay = 80 - 10 * (calls++ % 8);
        std::thread([deliver = std::move(deliver), script = std::move(script), delay] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delay));
          deliver(json_string_literal(script));
        }).detach();
      },
      o);
  ASSERT_EQ(server.start(), Server::Start::Listening);
  constexpr int kClients = 8, kRounds = 5;
  std::vector<std::thread> clients;
  // A missing reply counts as wrong, so the two counts together cover all 8 x 5 = 40 requests.
  std::atomic<int> right{0}, wrong{0};
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k] {
      Client c(server.port());
      for (int round = 0; round < kRounds; ++round) {
        // The text differs for each client and round, so an answer delivered to another client or
        // a round too late cannot pass as the right one.
        const std::string js = "return 'client " + std::to_string(k) + " round " +
                               std::to_string(round) + "'";
        c.send(nlohmann::json{{"type", "eval"}, {"js", js}}.dump() + "\n");
        const auto reply = c.line();
        (reply && *reply == json_string_literal(eval_script(js)) ? right : wrong)++;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(right, kClients * kRounds);
  // Every answer was logged as it arrived.
  EXPECT_NE(log.get().find("[tutorial-ipc] Got result: \"let __f"), std::string::npos);
}

TEST(Server, AConnectionIdleTooLongIsClosedAndAnActiveOneIsNot) {
  ServerOptions o;
  o.idle_timeout = 300ms;
  Fixture f(o);
  Client idle(f.port()), busy(f.port());
  const auto start = std::chrono::steady_clock::now();
  // Six pauses of 100 ms last at least 600 ms, twice the idle limit, while `busy` is never quiet
  // for much more than 100 ms.
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(100ms);
    busy.send("{\"type\":\"ping\"}\n");
    ASSERT_EQ(busy.line(), R"({"ok":true})") << i;
  }
  // With a wait of 0 the connection must already be closed by now. The log gives whole seconds, so
  // 300 ms reads as 0 s.
  EXPECT_TRUE(idle.closed(0ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_NE(f.log.get().find("[tutorial-server] Closed a connection idle for 0 s"),
            std::string::npos);
  // A request split across writes with a pause shorter than the limit is still served.
  busy.send("{\"type\":");
  std::this_thread::sleep_for(150ms);
  busy.send("\"ping\"}\n");
  EXPECT_EQ(busy.line(), R"({"ok":true})");
}

TEST(Server, IdleConnectionsLeaveTheirPlacesToNewClients) {
  ServerOptions o;
  o.idle_timeout = 200ms;
  o.max_connections = 2;
  Fixture f(o);
  Client a(f.port()), b(f.port());
  a.send("{\"type\":\"ping\"}\n");
  b.send("{\"type\":\"ping\"}\n");
  ASSERT_EQ(a.line(), R"({"ok":true})");
  ASSERT_EQ(b.line(), R"({"ok":true})");
  // Both places are taken, so the new client can only be served once the idle limit has closed
  // these two.
  EXPECT_TRUE(a.closed(3s));
  EXPECT_TRUE(b.closed(3s));
  Client c(f.port());
  c.send("{\"type\":\"ping\"}\n");
  EXPECT_EQ(c.line(), R"({"ok":true})");
}

TEST(PeerUid, FindsTheRowOfTheGivenEndpoints) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
      "timeout inode\n"
      "   0: 0100007F:2694 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        "
      "0 1 1 0000000000000000 100 0 0 10 0\n"
      "   1: 0100007F:9C40 0100007F:2694 01 00000000:00000000 00:00000000 00000000  1001        "
      "0 2 1 0000000000000000 20 4 30 10 -1\n"
      "   2: 0100007F:2694 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        "
      "0 3 1 0000000000000000 20 4 30 10 -1\n";
  const uint32_t lo = htonl(INADDR_LOOPBACK);
  // Ports in the table are hexadecimal: 2694 is 9876 and 9C40 is 40000. Rows 1 and 2 are the two
  // ends of one connection with different users, so swapping the endpoints must change the answer
  // from 1001 to 1000.
  EXPECT_EQ(tcp_socket_uid(table, lo, 0x9C40, lo, 9876), 1001u);
  EXPECT_EQ(tcp_socket_uid(table, lo, 9876, lo, 0x9C40), 1000u);
  EXPECT_EQ(tcp_socket_uid(table, lo, 0x9C41, lo, 9876), std::nullopt);
  EXPECT_EQ(tcp_socket_uid("garbage\nmore garbage here\n", lo, 1, lo, 2), std::nullopt);
}

}  // namespace
}  // namespace bridge
