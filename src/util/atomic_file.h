// Whole-file replacement that never leaves a half-written target behind.
//
// Every file the product writes (PDFs, exported templates, data files) goes through here:
// the content is written to a temporary file in the target's directory, flushed to disk, and
// renamed over the target only when complete. Every write, the flush, fsync and close are
// checked before the rename; on any failure the target keeps its old content (or stays
// absent) and the temporary file is removed.
//
// Temporary files are named "." + the target's name + ".tmp-" + six characters. A write into a
// directory first removes such files there that are older than kStaleTempAge (left by a
// process that was killed while writing); nothing else is ever removed.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace util {

// Thrown by the functions below; what() is the system's error text (for example
// "No space left on device"), fit to follow a prefix such as "Failed to write template: ".
// path() is the file the failure concerns (the target, never the temporary name; empty when
// unknown); describe() gives both as "PATH: reason".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  FileError(std::filesystem::path path, const std::string& reason)
      : std::runtime_error(reason), path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  std::string describe() const;

 private:
  std::filesystem::path path_;
};

// Temporary files of ours older than this are removed by the next write into their directory.
inline constexpr std::chrono::minutes kStaleTempAge{10};

// The temporary file being filled by write_file_atomic's callback. Writes are buffered and
// every system call's result is checked; a failure throws FileError naming the target.
class TempFile {
 public:
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  void write(std::string_view bytes);
  void write(const void* data, std::size_t size) {
    write(std::string_view(static_cast<const char*>(data), size));
  }

 private:
  friend void write_file_atomic(const std::filesystem::path&,
                                const std::function<void(TempFile&)>&);
  TempFile(int fd, std::filesystem::path target);
  void flush();
  void write_through(std::string_view bytes);
  // Flushes, fsyncs and closes, checking each.
  void finish();
  [[noreturn]] void fail(int err) const;

  int fd_;
  std::filesystem::path target_;
  std::string buffer_;
};

// Writes `content` to `target` atomically. Throws FileError.
void write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Writes what `fill` puts into the TempFile to `target` atomically: the data is flushed,
// fsynced and closed (each result checked) before the rename. If `fill` throws, the temporary
// file is removed and the exception propagates unchanged; the target is untouched. Throws
// FileError for failures of its own.
void write_file_atomic(const std::filesystem::path& target,
                       const std::function<void(TempFile&)>& fill);

// Creates a temporary file beside `target`, lets `write` fill it (the argument is the
// temporary path, which `write` may open, write and close as it likes; it must check its own
// writes and its close), then fsyncs it and renames it over `target`. If `write` throws, the
// temporary file is removed and the exception propagates unchanged; the target is untouched.
// Throws FileError for failures of its own.
void replace_file_atomic(const std::filesystem::path& target,
                         const std::function<void(const std::filesystem::path& temp)>& write);

// Removes files of ours ("." + name + ".tmp-" + six characters, regular, owned by this user)
// in `dir` whose last change is older than `age`. Best effort: failures are ignored.
void remove_stale_temp_files(const std::filesystem::path& dir,
                             std::chrono::seconds age = kStaleTempAge);

// Reads a whole file. Throws FileError with the system's error text.
std::string read_file(const std::filesystem::path& path);

}  // namespace util
