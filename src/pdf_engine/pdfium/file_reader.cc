#include "pdf_engine/pdfium/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "pdf_engine/error.h"

namespace pdf_engine::pdfium {
namespace {

[[noreturn]] void fail(int error) {
  throw EngineError(std::string("Failed to open PDF: ") + std::strerror(error));
}

}  // namespace

FileReader::FileReader(const std::filesystem::path& path) : state_(std::make_unique<State>()) {
  // Opened without blocking: a FIFO without a writer (or a device) must be refused below, not
  // wait for ever. For the regular file that is read, the flag is cleared again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(errno);
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    fail(error);
  }
  state_->file = std::make_unique<util::BlockFile>(fd, static_cast<uint64_t>(info.st_size), path.string());
  state_->access.m_FileLen = static_cast<unsigned long>(info.st_size);
  state_->access.m_GetBlock = &FileReader::get_block;
  state_->access.m_Param = state_.get();
}

// PDFium's read callback: `size` bytes at `position`, all of them or failure (0).
int FileReader::get_block(void* param, unsigned long position, unsigned char* buffer,
                          unsigned long size) {
  auto* state = static_cast<State*>(param);
  if (position > state->access.m_FileLen || size > state->access.m_FileLen - position) return 0;
  try {
    return state->file->read_at(position, reinterpret_cast<char*>(buffer), size) == size ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // unreadable (or shortened) file: PDFium reports a file error
  }
}

}  // namespace pdf_engine::pdfium
