#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace util {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Owns an open file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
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

// Makes a unique temporary file in `dir` and returns its path with an open descriptor.
std::filesystem::path make_temp(const std::filesystem::path& target, Fd& out) {
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // The temporary name must fit the file-name limit even when the target's own name is close
  // to it: keep at most 200 bytes of the target's name.
  std::string base = target.filename().string().substr(0, 200);
  std::string pattern = (dir / ("." + base + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw FileError(errno_text(errno));
  out = Fd(fd);
  return pattern;
}

void fsync_path(const std::filesystem::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno_text(errno));
  Fd owner(fd);
  if (::fsync(fd) != 0) throw FileError(errno_text(errno));
}

// Gives the temporary file the permissions an ordinary new file would get (mkstemp uses 0600),
// or the existing target's permissions when it exists.
void set_mode(const std::filesystem::path& temp, const std::filesystem::path& target) {
  struct stat st {};
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(temp.c_str(), mode);
}

void commit(const std::filesystem::path& temp, const std::filesystem::path& target) {
  set_mode(temp, target);
  fsync_path(temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) throw FileError(errno_text(errno));
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

void replace_file_atomic(const std::filesystem::path& requested,
                         const std::function<void(const std::filesystem::path& temp)>& write) {
  // Writing to a symbolic link replaces the file it points to, as writing in place would; the
  // link itself stays.
  std::filesystem::path target = requested;
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(requested, ec))) {
    auto resolved = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) target = resolved;
  }
  Fd fd(-1);
  auto temp = make_temp(target, fd);
  ::close(fd.release());
  try {
    write(temp);
    commit(temp, target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

void write_file_atomic(const std::filesystem::path& target, std::string_view content) {
  replace_file_atomic(target, [&](const std::filesystem::path& temp) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw FileError(errno_text(errno));
    Fd owner(fd);
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError(errno_text(errno));
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    if (::close(owner.release()) != 0) throw FileError(errno_text(errno));
  });
}

std::string read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno_text(errno));
  Fd owner(fd);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace util
