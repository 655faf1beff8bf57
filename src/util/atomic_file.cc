#include "util/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace util {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Owns an open file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

// Owns an open directory stream.
class Dir {
 public:
  explicit Dir(DIR* d) : d_(d) {}
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir() {
    if (d_) ::closedir(d_);
  }
  DIR* get() const { return d_; }

 private:
  DIR* d_;
};

std::filesystem::path directory_of(const std::filesystem::path& target) {
  auto dir = target.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

// Makes a unique temporary file beside `target` and returns its path with an open descriptor.
std::filesystem::path make_temp(const std::filesystem::path& target, int& fd_out) {
  // The temporary name must fit the file-name limit even when the target's own name is close
  // to it: keep at most 200 bytes of the target's name.
  std::string base = target.filename().string().substr(0, 200);
  std::string pattern = (directory_of(target) / ("." + base + ".tmp-XXXXXX")).string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw FileError(target, errno_text(errno));
  fd_out = fd;
  return pattern;
}

// Is `name` one of our temporary names: "." NAME ".tmp-" and six letters or digits?
bool is_temp_name(std::string_view name) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr std::size_t kSuffix = 6;
  if (name.size() < 2 + kMark.size() + kSuffix || name[0] != '.') return false;
  const auto suffix = name.substr(name.size() - kSuffix);
  for (char c : suffix) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return name.substr(name.size() - kSuffix - kMark.size(), kMark.size()) == kMark;
}

// The permissions an ordinary new file would get (mkstemp uses 0600), or the existing
// target's permissions when it exists.
mode_t mode_for(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void fsync_path(const std::filesystem::path& p, const std::filesystem::path& target) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(target, errno_text(errno));
  Fd owner(fd);
  if (::fsync(fd) != 0) throw FileError(target, errno_text(errno));
  if (::close(owner.release()) != 0) throw FileError(target, errno_text(errno));
}

void fsync_directory(const std::filesystem::path& dir);

void rename_into_place(const std::filesystem::path& temp, const std::filesystem::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) throw FileError(target, errno_text(errno));
  // Makes the rename itself durable. The new content is in place already; a failure here
  // cannot be undone and is not reported.
  fsync_directory(directory_of(target));
}

// Writing to a symbolic link replaces the file it points to, as writing in place would; the
// link itself stays.
std::filesystem::path resolve_target(const std::filesystem::path& requested) {
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(requested, ec))) {
    auto resolved = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) return resolved;
  }
  return requested;
}

constexpr std::size_t kBufferSize = 1 << 16;

// The group write_file_atomic leaves its files in on this thread, if any.
thread_local CommitGroup* current_group = nullptr;

// Removes stale temporary files from `dir` unless this process did so within kStaleTempAge:
// scanning a large folder for every file of a batch written into it would cost more than the
// writes.
void sweep_once(const std::filesystem::path& dir) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::chrono::steady_clock::time_point> swept;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex);
    auto [it, fresh] = swept.try_emplace(dir, now);
    if (!fresh) {
      if (now - it->second < kStaleTempAge) return;
      it->second = now;
    }
  }
  remove_stale_temp_files(dir);
}

void fsync_directory(const std::filesystem::path& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

std::string FileError::describe() const {
  if (path_.empty()) return what();
  return path_.string() + ": " + what();
}

TempFile::TempFile(int fd, std::filesystem::path target) : fd_(fd), target_(std::move(target)) {}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TempFile::fail(int err) const { throw FileError(target_, errno_text(err)); }

void TempFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  if (bytes.size() >= kBufferSize) {
    write_through(bytes);
    return;
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.append(bytes);
}

void TempFile::flush() {
  write_through(buffer_);
  buffer_.clear();
}

void TempFile::write_through(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) fail(EIO);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::uint64_t TempFile::copy_from(int in, std::uint64_t length) {
  flush();
  std::uint64_t copied = 0;
  bool kernel = true;
  std::string buffer;
  while (copied < length) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - copied, 1 << 30));
    ssize_t n;
    if (kernel) {
      n = ::copy_file_range(in, nullptr, fd_, nullptr, want, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;  // not between these files: copy through memory
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(kBufferSize);
      n = ::read(in, buffer.data(), std::min(want, buffer.size()));
      if (n > 0) write_through(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
  }
  return copied;
}

int TempFile::flush_and_release() {
  flush();
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void TempFile::finish() {
  flush();
  if (::fsync(fd_) != 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
}

void remove_stale_temp_files(const std::filesystem::path& dir, std::chrono::seconds age) {
  Dir d(::opendir(dir.c_str()));
  if (!d.get()) return;
  const std::time_t now = std::time(nullptr);
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view name = e->d_name;
    if (!is_temp_name(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
    // A file still being written keeps its modification time recent.
    if (now - st.st_mtime < age.count()) continue;
    ::unlinkat(::dirfd(d.get()), e->d_name, 0);
  }
}

void write_file_atomic(const std::filesystem::path& requested,
                       const std::function<void(TempFile&)>& fill) {
  const std::filesystem::path target = resolve_target(requested);
  sweep_once(directory_of(target));
  int fd = -1;
  const auto temp = make_temp(target, fd);
  TempFile file(fd, requested);
  try {
    if (::fchmod(fd, mode_for(target)) != 0) file.fail(errno);
    fill(file);
    if (current_group) {
      current_group->add({file.flush_and_release(), temp, target, requested});
      return;
    }
    file.finish();
    rename_into_place(temp, target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

CommitGroup::Use::Use(CommitGroup& group) : previous_(current_group) { current_group = &group; }

CommitGroup::Use::~Use() { current_group = previous_; }

CommitGroup::~CommitGroup() {
  for (const auto& w : waiting_) {
    ::close(w.fd);
    ::unlink(w.temp.c_str());
  }
}

std::vector<std::optional<FileError>> CommitGroup::commit() {
  std::vector<Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  std::vector<std::optional<FileError>> outcome(waiting.size());
  std::vector<int> err(waiting.size(), 0);
  // The flushes run side by side: they wait on the disk, not on the processor.
  {
    constexpr std::size_t kFlushers = 8;
    std::atomic<std::size_t> next{0};
    auto flush = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < waiting.size();) {
        if (::fsync(waiting[i].fd) != 0) err[i] = errno;
        if (::close(waiting[i].fd) != 0 && !err[i]) err[i] = errno;
      }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t k = 1; k < std::min(kFlushers, waiting.size()); ++k) {
      try {
        helpers.emplace_back(flush);
      } catch (const std::system_error&) {
        break;  // the others do the work
      }
    }
    flush();
  }  // joined
  std::set<std::filesystem::path> directories;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const auto& w = waiting[i];
    if (!err[i] && ::rename(w.temp.c_str(), w.target.c_str()) != 0) err[i] = errno;
    if (err[i]) {
      ::unlink(w.temp.c_str());
      outcome[i] = FileError(w.requested, errno_text(err[i]));
    } else {
      directories.insert(directory_of(w.target));
    }
  }
  // Makes the renames durable; as for a single write, a failure here is not reported.
  for (const auto& dir : directories) fsync_directory(dir);
  return outcome;
}

void write_file_atomic(const std::filesystem::path& target, std::string_view content) {
  write_file_atomic(target, [content](TempFile& file) { file.write(content); });
}

void replace_file_atomic(const std::filesystem::path& requested,
                         const std::function<void(const std::filesystem::path& temp)>& write) {
  const std::filesystem::path target = resolve_target(requested);
  sweep_once(directory_of(target));
  int fd = -1;
  const auto temp = make_temp(target, fd);
  ::close(fd);
  try {
    write(temp);
    if (::chmod(temp.c_str(), mode_for(target)) != 0) throw FileError(requested, errno_text(errno));
    fsync_path(temp, requested);
    rename_into_place(temp, target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

std::string read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(path, errno_text(errno));
  Fd owner(fd);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, errno_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace util
