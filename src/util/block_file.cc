/*
 * Serves reads at arbitrary offsets from a least-recently-used cache of file blocks. read_at and
 * at split an offset into a block index and a position inside it, and block() finds that block or
 * loads it with pread. A list keeps the order of use and a map points into it, so the two must
 * change together. Even a cache hit reorders the list without a lock, so threads sharing an object
 * must synchronise.
 */
#include "util/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace util {

// At least one block is kept, so a limit of 0 still works.
BlockFile::BlockFile(int fd, uint64_t size, std::string name, size_t max_blocks)
    : fd_(fd), size_(size), name_(std::move(name)), max_blocks_(std::max<size_t>(1, max_blocks)) {}

BlockFile::~BlockFile() { ::close(fd_); }

std::unique_ptr<BlockFile> BlockFile::open(const std::filesystem::path& path, size_t max_blocks) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + path.string() + ": " + std::strerror(errno));
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  }
  if (!problem.empty()) {
    ::close(fd);
    throw std::runtime_error("open " + path.string() + ": " + problem);
  }
  return std::make_unique<BlockFile>(fd, static_cast<uint64_t>(info.st_size), path.string(),
                                     max_blocks);
}

const BlockFile::Block& BlockFile::block(uint64_t index) {
  if (auto found = by_index_.find(index); found != by_index_.end()) {
    // splice relinks the node without copying it, so the iterator held in by_index_ stays valid.
    blocks_.splice(blocks_.begin(), blocks_, found->second);
    return blocks_.front();
  }
  // The block must start before the end of the file, or size_ - start wraps around. The last block
  // may be short: in a 70000-byte file, block 1 holds 4464 bytes.
  const uint64_t start = index * kBlockSize;
  const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlockSize, size_ - start));
  // The least recently used block's memory is reused once the cache is full.
  std::unique_ptr<char[]> bytes;
  if (blocks_.size() >= max_blocks_) {
    bytes = std::move(blocks_.back().bytes);
    // The old block leaves both containers before the read, so a failed read loses a cached block
    // but leaves no half-filled entry.
    by_index_.erase(blocks_.back().index);
    blocks_.pop_back();
  } else {
    bytes = std::make_unique<char[]>(kBlockSize);
  }
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd_, bytes.get() + got, length - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(name_ + ": read failed: " + std::strerror(errno));
    if (n == 0) throw std::runtime_error(name_ + ": the file became shorter while it was read");
    got += static_cast<size_t>(n);
  }
  ++block_reads_;
  blocks_.push_front(Block{index, std::move(bytes), length});
  by_index_[index] = blocks_.begin();
  return blocks_.front();
}

size_t BlockFile::read_at(uint64_t offset, char* out, size_t length) {
  if (offset >= size_) return 0;
  length = static_cast<size_t>(std::min<uint64_t>(length, size_ - offset));
  size_t done = 0;
  while (done < length) {
    const uint64_t at = offset + done;
    // The reference lasts only until a later block() call evicts it, so the bytes are copied out
    // at once.
    const Block& b = block(at / kBlockSize);
    const size_t within = static_cast<size_t>(at % kBlockSize);
    const size_t n = std::min(length - done, b.length - within);
    std::memcpy(out + done, b.bytes.get() + within, n);
    done += n;
  }
  return done;
}

char BlockFile::at(uint64_t offset) {
  const Block& b = block(offset / kBlockSize);
  return b.bytes[offset % kBlockSize];
}

}  // namespace util
