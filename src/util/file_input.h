// A file read in pieces as a stream buffer, for readers that need not hold the whole file:
// they can stop early (at a limit, at an error) having read only what they looked at.
#pragma once

#include <array>
#include <filesystem>
#include <ios>
#include <streambuf>

namespace util {

class FileInput : public std::streambuf {
 public:
  // Opens `path` for reading; throws FileError (util/atomic_file.h) when it cannot.
  explicit FileInput(const std::filesystem::path& path);
  ~FileInput() override;
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

 protected:
  // Reads the next piece; throws FileError when the read fails (not at the end of the file).
  int_type underflow() override;
  // Reading positions, so a reader can go back (tellg, seekg); -1 when the file cannot seek.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::array<char, 65536> buffer_{};
};

}  // namespace util
