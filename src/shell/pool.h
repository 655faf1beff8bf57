// The worker pool for pool commands: a fixed set of threads taking tasks in order. Tasks never
// touch GTK; they hand their results to the main thread with post_to_main.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/task.h"

namespace shell {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Drops tasks not yet started and joins the threads (each finishes its current task).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(Task task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace shell
