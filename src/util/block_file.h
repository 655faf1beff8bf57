// A file read at any offset through a small cache of fixed-size blocks, each read once with
// pread. Readers that seek and ask for a few bytes at a time (a PDF parser resolving objects)
// then cost one system call per block instead of several per object, and no seek at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace util {

class BlockFile {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;
  static constexpr size_t kDefaultBlocks = 32;  // 2 MiB at most

  // Takes ownership of `fd` (open for reading, a regular file of `size` bytes) and closes it.
  BlockFile(int fd, uint64_t size, std::string name, size_t max_blocks = kDefaultBlocks);
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Opens `path` for reading; throws std::runtime_error("open PATH: reason") when it cannot.
  static std::unique_ptr<BlockFile> open(const std::filesystem::path& path,
                                         size_t max_blocks = kDefaultBlocks);

  uint64_t size() const { return size_; }
  const std::string& name() const { return name_; }

  // Copies up to `length` bytes from `offset` into `out`; fewer only at the end of the file.
  // Throws std::runtime_error when the file cannot be read (or has become shorter).
  size_t read_at(uint64_t offset, char* out, size_t length);

  // The byte at `offset` (< size()).
  char at(uint64_t offset);

  // Block reads done so far (each one pread call or more).
  uint64_t block_reads() const { return block_reads_; }

 private:
  struct Block {
    uint64_t index;
    std::unique_ptr<char[]> bytes;
    size_t length;
  };
  const Block& block(uint64_t index);

  int fd_;
  uint64_t size_;
  std::string name_;
  size_t max_blocks_;
  std::list<Block> blocks_;  // most recently used first
  std::unordered_map<uint64_t, std::list<Block>::iterator> by_index_;
  uint64_t block_reads_ = 0;
};

}  // namespace util
