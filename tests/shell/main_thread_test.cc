// Work handed to the main thread runs there, from its loop, never on the thread that posts it:
// pool and bridge threads post while no loop is running (before gtk_main starts, after it
// returns at quit), and GTK and WebKit must never be touched from them.
#include "shell/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace shell {
namespace {

TEST(PostToMain, RunsFromTheMainLoopEvenWhenNoLoopOwnsTheContext) {
  // Nothing runs the default main context here, as before gtk_main and after it returns.
  std::atomic<bool> ran{false};
  std::thread::id ran_on;
  std::thread poster([&] {
    post_to_main([&] {
      ran_on = std::this_thread::get_id();
      ran = true;
    });
  });
  poster.join();
  EXPECT_FALSE(ran) << "the task ran on the posting thread";

  // Iterating the default context on this (the main) thread runs it here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ran && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(PostToMain, TasksRunInTheOrderTheyWerePosted) {
  std::vector<int> order;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) post_to_main([&order, i] { order.push_back(i); });
  });
  poster.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (order.size() < 5 && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace shell
