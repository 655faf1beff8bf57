// Batch stamping on several threads: each file is loaded, stamped and written by one worker,
// so at most `jobs` documents are in memory at once, whatever the number of files. Every file
// is attempted: a failed file is reported and the others go on. The bytes written for a file do
// not depend on the number of workers (the engine writes each output from its own source only).
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

namespace commands::batch {

// What became of one file of a batch.
struct FileResult {
  std::size_t index = 0;  // position in the batch's list of sources
  std::filesystem::path source, output;
  bool ok = false;
  std::string error;              // the error text when !ok
  pdf_engine::Notices notices;    // what the engine left out or did differently, when ok
};

struct JobOptions {
  // Number of workers; 0 means default_jobs(). Never more than the number of files.
  unsigned jobs = 0;
  // When set and true, files not yet started are left alone (they get no FileResult); files
  // being written are finished.
  const std::atomic<bool>* cancel = nullptr;
  // When set, called with a file's index just before the file is started, from the worker
  // that takes it; never at the same time as another call of on_start or on_done.
  std::function<void(std::size_t index)> on_start;
  // When true, each worker makes its outputs durable together in small groups
  // (util::CommitGroup) instead of one fsync per file: much faster for many small files, but a
  // file is reported (on_done) only once its group is committed, up to 32 files or 200 ms
  // after it was written.
  bool durable_in_groups = false;
  // When true, a file that fails ends the batch: no file is started after it (with one worker,
  // the files before it are all done and the ones after it untouched). Its files waiting for
  // durability are committed first.
  bool stop_at_failure = false;
};

// The processors this process may run on (its CPU affinity), at least 1.
unsigned default_jobs();

// Stamps sources[i] into outputs[i] (the two lists have the same length) through the
// annotation writer or, with `flatten`, flattening; a source opened with a password in this
// session (passwords.h) is read with it. on_done is called once per processed file,
// from the worker that did it, never two calls at once, in the order the files finish, once the
// file is in place (see durable_in_groups). When two
// entries have the same output, the batch runs on one worker, in order, so that the later file
// wins as in a serial run. Returns the number of files processed (less than the count only when
// cancelled). Checks on the whole batch (an output that is a source) are the caller's, before.
using OnFileDone = std::function<void(const FileResult&)>;
std::size_t stamp_in_parallel(const std::vector<std::filesystem::path>& sources,
                              const std::vector<std::filesystem::path>& outputs,
                              const std::vector<pdf_engine::model::SaveStamp>& stamps, bool flatten,
                              const JobOptions& options, const OnFileDone& on_done);

}  // namespace commands::batch
