// The progress line of long command-line runs: "12/200 files, 34.5 files/s, 0:05 left",
// redrawn in place on standard error when that is a terminal, absent otherwise.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace cli {

// The line's text for `done` of `total` files after `elapsed_seconds`. The rate and the time
// left appear once something is done and time has passed.
std::string progress_text(std::size_t done, std::size_t total, double elapsed_seconds);

// "0:05", "12:34", "1:02:03": whole seconds, rounded up.
std::string duration_text(double seconds);

// A line redrawn in place ("\r", erase to the end of the line). When not `enabled`, every
// call only passes other lines through. Not thread-safe: calls come from one thread at a time.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled, std::size_t total);

  // Counts one more file done and redraws (at most ten times a second, and always for the last).
  void advance();
  // Writes a whole line of text (a failure, a notice) above the progress line.
  void print(const std::string& line);
  // Replaces the progress line by `summary` (ends with a line break) when enabled.
  void finish(const std::string& summary);

  double elapsed_seconds() const;

 private:
  void redraw();
  void clear();

  std::ostream& err_;
  bool enabled_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_{};
};

// Whether standard error is a terminal.
bool stderr_is_terminal();

}  // namespace cli
