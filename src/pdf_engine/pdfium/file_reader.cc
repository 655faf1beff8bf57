#include "pdf_engine/pdfium/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  state_->file.reset(::fdopen(fd, "rb"));
  if (!state_->file) {
    const int error = errno;
    ::close(fd);
    fail(error);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) fail(errno);
  if (S_ISDIR(info.st_mode)) fail(EISDIR);
  if (!S_ISREG(info.st_mode)) fail(EINVAL);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
  state_->access.m_FileLen = static_cast<unsigned long>(info.st_size);
  state_->access.m_GetBlock = &FileReader::get_block;
  state_->access.m_Param = state_.get();
}

// PDFium's read callback: `size` bytes at `position`, all of them or failure (0).
int FileReader::get_block(void* param, unsigned long position, unsigned char* buffer,
                          unsigned long size) {
  auto* state = static_cast<State*>(param);
  if (position > state->access.m_FileLen || size > state->access.m_FileLen - position) return 0;
  std::FILE* file = state->file.get();
  if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
  return std::fread(buffer, 1, size, file) == size ? 1 : 0;
}

}  // namespace pdf_engine::pdfium
