#include "commands/library_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "app/settings.h"
#include "commands/error.h"

namespace commands {
namespace {

std::mutex g_mutex;             // threads of this process
thread_local int t_depth = 0;   // how often this thread holds the lock
int g_fd = -1;                  // the locked file while a thread holds the lock (g_mutex held)

std::string errno_text(int err) { return std::strerror(err); }

}  // namespace

std::filesystem::path library_lock_path() {
  std::string error;
  auto dir = app::data_dir(&error);
  if (!dir) throw CommandError("Failed to get app data dir: " + error);
  return *dir / ".lock";
}

LibraryLock::LibraryLock() {
  if (t_depth > 0) {
    ++t_depth;
    return;
  }
  const auto path = library_lock_path();
  std::unique_lock guard(g_mutex);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) throw CommandError("Failed to create app data dir: " + ec.message());
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw CommandError("Failed to lock the library: " + errno_text(errno));
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    throw CommandError("Failed to lock the library: " + errno_text(err));
  }
  g_fd = fd;
  guard.release();  // the mutex stays held until the destructor
  t_depth = 1;
  outermost_ = true;
}

LibraryLock::~LibraryLock() {
  --t_depth;
  if (!outermost_) return;
  // Closing the descriptor releases the advisory lock.
  ::close(g_fd);
  g_fd = -1;
  g_mutex.unlock();
}

}  // namespace commands
