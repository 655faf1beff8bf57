/*
 * Pairs each request with its reply through a map of pending ids under one mutex. open() adds an
 * empty entry and returns a callback that fills it once; take() waits for that entry, moves the
 * answer out and erases it, so a later reply finds no id and is dropped. The callback holds the
 * state weakly and may outlive the board.
 */
#include "bridge/answers.h"

namespace bridge {

Answers::Request Answers::open() {
  std::lock_guard lock(state_->mutex);
  const uint64_t id = state_->next_id++;
  state_->pending.emplace(id, std::nullopt);
  std::weak_ptr<State> weak = state_;
  return {id, [weak, id](std::string answer) {
            auto state = weak.lock();
            if (!state) return;
            {
              std::lock_guard l(state->mutex);
              auto it = state->pending.find(id);
              if (it == state->pending.end() || it->second) return;  // closed, or answered
              it->second = std::move(answer);
            }
            state->filled.notify_all();
          }};
}

std::optional<std::string> Answers::take(uint64_t id, std::chrono::steady_clock::duration timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state_->mutex);
  auto it = state_->pending.find(id);
  if (it == state_->pending.end()) return std::nullopt;
  // `it` survives the unlocked wait because inserting or erasing other ids leaves map iterators
  // valid. Waiters share one condition variable, so each checks its own entry.
  state_->filled.wait_until(lock, deadline, [&] { return it->second.has_value() || state_->shut_down; });
  std::optional<std::string> out = std::move(it->second);
  state_->pending.erase(it);
  return out;
}

void Answers::shutdown() {
  {
    std::lock_guard lock(state_->mutex);
    state_->shut_down = true;
  }
  state_->filled.notify_all();
}

std::size_t Answers::open_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending.size();
}

}  // namespace bridge
