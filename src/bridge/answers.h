// The page's answers to the bridge's requests, one per request: each request opens its own
// entry, the page's reply fills exactly that entry, and only the connection thread that asked
// takes it. Two clients asking at once therefore never receive each other's data, and a reply
// that arrives after its request timed out is dropped instead of being handed to the next one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace bridge {

class Answers {
 public:
  // Hands the page's answer to its request. Callable from any thread, any number of times
  // (the first call counts), also after the request or the board itself is gone.
  using Deliver = std::function<void(std::string answer)>;
  struct Request {
    uint64_t id = 0;
    Deliver deliver;
  };

  Answers() = default;
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  Request open();
  // Waits for request `id`'s answer until it arrives, `timeout` passes or shutdown() is called
  // (spurious wake-ups do not end the wait), then closes the request: nothing when no answer
  // came. The lock is released while waiting.
  std::optional<std::string> take(uint64_t id, std::chrono::steady_clock::duration timeout);
  // Ends every current and future wait at once (used when the bridge is torn down).
  void shutdown();
  // Requests opened and not yet taken.
  std::size_t open_count() const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable filled;
    std::map<uint64_t, std::optional<std::string>> pending;
    uint64_t next_id = 1;
    bool shut_down = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace bridge
