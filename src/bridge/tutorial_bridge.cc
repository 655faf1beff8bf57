/*
 * Passes one string at a time from put() to a waiting take(), through a slot guarded by mutex_ and
 * signalled by filled_.
 */
#include "bridge/tutorial_bridge.h"

namespace bridge {

void TutorialBridge::clear() {
  std::lock_guard lock(mutex_);
  slot_.reset();
}

void TutorialBridge::put(std::string data) {
  {
    std::lock_guard lock(mutex_);
    slot_ = std::move(data);
  }
  filled_.notify_one();
}

std::optional<std::string> TutorialBridge::take(std::chrono::steady_clock::duration timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  filled_.wait_until(lock, deadline, [&] { return slot_.has_value() || shut_down_; });
  std::optional<std::string> out = std::move(slot_);
  // A moved-from optional still has a value, so without this the next take() would return at once
  // with a stale string.
  slot_.reset();
  return out;
}

void TutorialBridge::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
  }
  filled_.notify_all();
}

}  // namespace bridge
