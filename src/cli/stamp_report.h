// What `vellumark stamp` tells about each input, in the order the inputs were given (files
// finish in any order when several run at once; a finished file waits for those before it):
//   - on standard output, the written output path, or with --json one compact JSON record per
//     input, {"input":…,"output":…,"status":"ok"|"failed","error":null|text,"notices":[text…]};
//   - on standard error, a failure as the error text (prefixed "INPUT: " when there are several
//     inputs) and each notice of the engine as "OUTPUT: text".
// The exit status is 0 when every input was written with no stamp skipped, else 1.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "commands/batch_jobs.h"

namespace cli {

// The JSON record of one input (one line, no line break).
std::string stamp_record_json(const commands::batch::FileResult& r);

class StampReport {
 public:
  StampReport(std::ostream& out, ProgressLine& progress, bool json, std::size_t total);

  // Takes one finished file; prints it and every waiting file after it that is next in order.
  void add(commands::batch::FileResult result);

  std::size_t failed() const { return failed_; }
  std::size_t written() const { return written_; }
  int exit_status() const { return failed_ > 0 || skipped_ ? 1 : 0; }

 private:
  void print(const commands::batch::FileResult& r);

  std::ostream& out_;
  ProgressLine& progress_;
  bool json_;
  std::size_t total_;
  std::vector<std::optional<commands::batch::FileResult>> waiting_;
  std::size_t next_ = 0;
  std::size_t failed_ = 0, written_ = 0;
  bool skipped_ = false;
};

}  // namespace cli
