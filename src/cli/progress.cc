/*
 * Keeps a one-line progress display on a stream by erasing and rewriting it in place. Other text
 * has to go through print(), which clears the line first and redraws it after, or the two would
 * run together on one row.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace cli {

std::string duration_text(double seconds) {
  // Negative, infinite and NaN input becomes 0, as converting those last two to long is undefined.
  // 3723.2 rounds up to 3724 and gives "1:02:04".
  long s = seconds > 0 && std::isfinite(seconds) ? static_cast<long>(std::ceil(seconds)) : 0;
  const long h = s / 3600, m = (s / 60) % 60;
  s %= 60;
  char buf[48];
  if (h > 0) {
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%ld:%02ld", m, s);
  }
  return buf;
}

std::string progress_text(std::size_t done, std::size_t total, double elapsed_seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " files";
  // Also avoids dividing by zero below. With 50 of 200 done after 10 s the rate is 5.0 and the 150
  // left take "0:30".
  if (done == 0 || !(elapsed_seconds > 0)) return text;
  const double rate = static_cast<double>(done) / elapsed_seconds;
  char buf[64];
  std::snprintf(buf, sizeof buf, ", %.1f files/s", rate);
  text += buf;
  if (done < total) text += ", " + duration_text(static_cast<double>(total - done) / rate) + " left";
  return text;
}

ProgressLine::ProgressLine(std::ostream& err, bool enabled, std::size_t total)
    : err_(err), enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()) {
  if (enabled_) redraw();
}

double ProgressLine::elapsed_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::advance() {
  ++done_;
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The last file skips the 100 ms limit, so the final count is shown.
  if (done_ >= total_ || now - last_draw_ >= std::chrono::milliseconds(100)) redraw();
}

void ProgressLine::print(const std::string& line) {
  clear();
  err_ << line << "\n";
  if (enabled_) redraw();
  err_.flush();
}

void ProgressLine::finish(const std::string& summary) {
  if (!enabled_) return;
  clear();
  err_ << summary << "\n" << std::flush;
}

void ProgressLine::redraw() {
  err_ << "\r\x1b[K" << progress_text(done_, total_, elapsed_seconds()) << std::flush;
  drawn_ = true;
  last_draw_ = std::chrono::steady_clock::now();
}

void ProgressLine::clear() {
  if (!drawn_) return;
  err_ << "\r\x1b[K";
  drawn_ = false;
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace cli
