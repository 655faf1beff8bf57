// The automation bridge's one result slot, shared by the window's state, the listener and every
// connection thread. The page fills it (through the tutorial_bridge_result command, on the main
// thread); a connection thread waits for it. Answers carry no request identity, so they are
// reliable only while one request at a time is in flight.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace bridge {

class TutorialBridge {
 public:
  TutorialBridge() = default;
  TutorialBridge(const TutorialBridge&) = delete;
  TutorialBridge& operator=(const TutorialBridge&) = delete;

  // Discards any content.
  void clear();
  // Puts `data` in the slot (replacing earlier content) and wakes one waiter.
  void put(std::string data);
  // Takes the slot's content, waiting until it is filled or `timeout` has passed. Spurious
  // wake-ups do not end the wait early; shutdown() does. The lock is released while waiting.
  std::optional<std::string> take(std::chrono::steady_clock::duration timeout);
  // Ends every current and future wait at once (used when the process tears the bridge down).
  void shutdown();

 private:
  std::mutex mutex_;
  std::condition_variable filled_;
  std::optional<std::string> slot_;
  bool shut_down_ = false;
};

}  // namespace bridge
