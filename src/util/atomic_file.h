// Whole-file replacement that never leaves a half-written target behind.
//
// Every file the product writes (PDFs, exported templates, data files) goes through here:
// the content is written to a temporary file in the target's directory, flushed to disk, and
// renamed over the target only when complete. On any failure the target keeps its old
// content (or stays absent) and the temporary file is removed.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace util {

// Thrown by the functions below; what() is the system's error text (for example
// "No such file or directory"), fit to follow a prefix such as "Failed to write template: ".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `content` to `target` atomically. Throws FileError.
void write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Creates a temporary file beside `target`, lets `write` fill it (the argument is the
// temporary path, which `write` may open, write and close as it likes), then fsyncs it and
// renames it over `target`. If `write` throws, the temporary file is removed and the
// exception propagates unchanged; the target is untouched. Throws FileError for failures of
// its own.
void replace_file_atomic(const std::filesystem::path& target,
                         const std::function<void(const std::filesystem::path& temp)>& write);

// Reads a whole file. Throws FileError with the system's error text.
std::string read_file(const std::filesystem::path& path);

}  // namespace util
