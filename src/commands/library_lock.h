// The one lock over the data files of the per-user data directory (template library, hidden
// and ordered ids, field values, last-used directories, settings).
//
// Every read-modify-write of those files happens while a LibraryLock is held, so two changes
// never interleave: threads of one process queue on a mutex, and processes (the window and
// `vellumark templates import`, say) on an advisory lock (flock) of the file ".lock" in the
// data directory. Files are still replaced atomically, so readers without the lock see either
// the old or the new content, never a mix.
//
// The lock is reentrant within a thread: a command that calls another command under the lock
// takes it once. Throws CommandError when the data directory cannot be resolved or created,
// or the lock file cannot be opened or locked.
#pragma once

#include <filesystem>

namespace commands {

class LibraryLock {
 public:
  LibraryLock();
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;

 private:
  bool outermost_ = false;
};

// The lock file's path: ".lock" in the data directory.
std::filesystem::path library_lock_path();

// Runs `body` under the lock and returns its result.
template <typename F>
auto with_library_lock(F&& body) {
  LibraryLock lock;
  return body();
}

}  // namespace commands
