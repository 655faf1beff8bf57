/*
 * Feeds a standard stream from a file descriptor through one 64 KiB buffer. underflow refills the
 * buffer with a single successful read, and seeking moves the descriptor and empties the buffer so
 * that the next access reads afresh. The descriptor's offset therefore stands at the end of the
 * buffered bytes, usually ahead of what the reader has consumed.
 */
#include "util/file_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/atomic_file.h"

namespace util {

FileInput::FileInput(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw FileError(path_, std::strerror(errno));
}

FileInput::~FileInput() {
  if (fd_ >= 0) ::close(fd_);
}

FileInput::int_type FileInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(path_, std::strerror(errno));
    }
    if (n == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(*gptr());
  }
}

FileInput::pos_type FileInput::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  if (dir == std::ios_base::cur) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);  // the end of what was read
    if (at < 0) return pos_type(off_type(-1));
    // Unread bytes are subtracted to get the reader's own position: with the descriptor at 65536
    // and 65000 bytes unread, it is 536. The move then becomes an absolute one.
    off += static_cast<off_type>(at) - (egptr() - gptr());
    dir = std::ios_base::beg;
  }
  const off_t to = ::lseek(fd_, static_cast<off_t>(off), dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
  if (to < 0) return pos_type(off_type(-1));
  setg(buffer_.data(), buffer_.data(), buffer_.data());  // nothing read from here yet
  return pos_type(static_cast<off_type>(to));
}

FileInput::pos_type FileInput::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

}  // namespace util
