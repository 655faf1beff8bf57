// Whole-file replacement that never leaves a half-written target behind.
//
// Every file the product writes (PDFs, exported templates, data files) goes through here:
// the content is written to a temporary file in the target's directory, flushed to disk, and
// renamed over the target only when complete. Every write, the flush, fsync and close are
// checked before the rename; on any failure the target keeps its old content (or stays
// absent) and the temporary file is removed.
//
// Temporary files are named "." + the target's name + ".tmp-" + six characters. The first write
// into a directory (and again once kStaleTempAge has passed) first removes such files there
// that are older than kStaleTempAge (left by a process that was killed while writing); nothing
// else is ever removed.
//
// Many files written in a row (a batch) can be made durable together through a CommitGroup,
// which saves most of the cost of flushing each file on its own; see below.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
  // Appends the next `length` bytes read from the open file `fd` (from its current position),
  // copied by the kernel where it can. Returns how many were copied: fewer only when the file
  // ended first. A read failure throws FileError naming the target as well.
  std::uint64_t copy_from(int fd, std::uint64_t length);

 private:
  friend void write_file_atomic(const std::filesystem::path&,
                                const std::function<void(TempFile&)>&);
  TempFile(int fd, std::filesystem::path target);
  void flush();
  void write_through(std::string_view bytes);
  // Flushes, fsyncs and closes, checking each.
  void finish();
  // Flushes and hands over the descriptor (to a CommitGroup, which fsyncs and closes it).
  int flush_and_release();
  [[noreturn]] void fail(int err) const;

  int fd_;
  std::filesystem::path target_;
  std::string buffer_;
};

// Atomic writes made durable together. While a CommitGroup is in use on a thread
// (CommitGroup::Use), write_file_atomic on that thread stops short of the rename: the complete
// temporary file (written and flushed, not yet fsynced) waits in the group, and the target is
// not touched yet. commit() then fsyncs every waiting file, several at once (the file system
// joins flushes that arrive together into fewer journal commits), renames each fsynced file
// over its target in the order they were written, and fsyncs each target directory once. So a
// file is never renamed into place before its data is on disk. Files not committed when the
// group is destroyed are removed, their targets untouched.
class CommitGroup {
 public:
  CommitGroup() = default;
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;
  ~CommitGroup();

  // Installs the group for write_file_atomic on the calling thread while it lives (one group
  // per thread at a time; the previous one is restored after).
  class Use {
   public:
    explicit Use(CommitGroup& group);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

   private:
    CommitGroup* previous_;
  };

  // Writes waiting.
  std::size_t size() const { return waiting_.size(); }

  // The outcome of each waiting write, in the order written: nullopt when the file is in place,
  // else the failure (its temporary file removed, the target as it was). Empties the group.
  std::vector<std::optional<FileError>> commit();

 private:
  friend void write_file_atomic(const std::filesystem::path&,
                                const std::function<void(TempFile&)>&);
  struct Waiting {
    int fd;
    std::filesystem::path temp, target, requested;
  };
  void add(Waiting w) { waiting_.push_back(std::move(w)); }
  std::vector<Waiting> waiting_;
};

// Writes `content` to `target` atomically. Throws FileError.
void write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Writes what `fill` puts into the TempFile to `target` atomically: the data is flushed,
// fsynced and closed (each result checked) before the rename. With a CommitGroup in use on this
// thread, the fsync and the rename wait for its commit(). If `fill` throws, the temporary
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
