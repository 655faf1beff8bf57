#include "commands/batch_jobs.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "commands/passwords.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "util/atomic_file.h"

namespace commands::batch {
namespace fs = std::filesystem;

namespace {

// How many finished files, or how long, a worker lets wait before making them durable together.
constexpr std::size_t kGroupFiles = 32;
constexpr std::chrono::milliseconds kGroupWait{200};

// Whether two entries of `outputs` name the same path (compared as absolute, normalised text).
bool has_repeated_output(const std::vector<fs::path>& outputs) {
  std::set<fs::path> seen;
  for (const auto& o : outputs) {
    std::error_code ec;
    fs::path key = fs::absolute(o, ec);
    if (ec) key = o;
    if (!seen.insert(key.lexically_normal()).second) return true;
  }
  return false;
}

FileResult stamp_one(std::size_t index, const fs::path& source, const fs::path& output,
                     const std::vector<pdf_engine::model::SaveStamp>& stamps, bool flatten) {
  FileResult r;
  r.index = index;
  r.source = source;
  r.output = output;
  try {
    // A protected source the user unlocked in the window opens with the password typed for it.
    const auto password = passwords::of(source.native());
    constexpr auto keep = pdf_engine::annotate::OwnStamps::Keep;
    r.notices = flatten ? pdf_engine::flatten::flatten_and_save(source, output, stamps, keep, password)
                        : pdf_engine::annotate::write_annotations(source, output, stamps, keep, password);
    r.ok = true;
  } catch (const std::exception& e) {
    r.error = e.what();
  } catch (...) {
    r.error = "Failed to stamp PDF: unknown error";
  }
  return r;
}

}  // namespace

unsigned default_jobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

std::size_t stamp_in_parallel(const std::vector<fs::path>& sources, const std::vector<fs::path>& outputs,
                              const std::vector<pdf_engine::model::SaveStamp>& stamps, bool flatten,
                              const JobOptions& options, const OnFileDone& on_done) {
  const std::size_t count = std::min(sources.size(), outputs.size());
  if (count == 0) return 0;
  std::size_t jobs = options.jobs ? options.jobs : default_jobs();
  if (jobs > count) jobs = count;
  if (has_repeated_output(outputs)) jobs = 1;

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> processed{0};
  std::atomic<bool> failed{false};  // a file failed (with stop_at_failure: start no other)
  std::mutex report_mutex;
  std::exception_ptr report_failure;  // the first exception thrown by on_done

  // With durable_in_groups, each worker makes its outputs durable in groups
  // (util::CommitGroup): a file is reported done once its group is committed, after at most
  // kGroupFiles files or kGroupWait, and when the worker runs out of work. Without, every group
  // is one file, committed at once.
  const auto report = [&](const FileResult& r) {
    std::lock_guard lock(report_mutex);
    if (report_failure || !on_done) return;
    try {
      on_done(r);
    } catch (...) {
      report_failure = std::current_exception();
    }
  };
  const auto work = [&] {
    util::CommitGroup group;
    std::vector<std::pair<FileResult, std::size_t>> waiting;  // result, its write in the group
    std::chrono::steady_clock::time_point first_waiting;
    const auto commit = [&] {
      const auto outcome = group.commit();
      for (auto& [r, write] : waiting) {
        if (r.ok && write < outcome.size() && outcome[write]) {
          r.ok = false;
          r.notices.clear();
          r.error = (flatten ? "Failed to save flattened PDF: " : "Failed to save PDF: ") + outcome[write]->describe();
        }
        if (!r.ok) failed = true;
        report(r);
      }
      waiting.clear();
    };
    for (;;) {
      bool stop = (options.cancel && options.cancel->load()) || (options.stop_at_failure && failed);
      {
        std::lock_guard lock(report_mutex);
        if (report_failure) stop = true;
      }
      const std::size_t i = stop ? count : next.fetch_add(1);
      if (i >= count) break;
      if (options.on_start) {
        std::lock_guard lock(report_mutex);
        if (report_failure) break;
        try {
          options.on_start(i);
        } catch (...) {
          report_failure = std::current_exception();
          break;
        }
      }
      const std::size_t before = group.size();
      FileResult r;
      {
        util::CommitGroup::Use use(group);
        r = stamp_one(i, sources[i], outputs[i], stamps, flatten);
      }
      processed.fetch_add(1);
      if (waiting.empty()) first_waiting = std::chrono::steady_clock::now();
      // A file that was written has its write in the group; a failed one has none.
      waiting.push_back({std::move(r), group.size() > before ? group.size() - 1 : SIZE_MAX});
      const bool ended = options.stop_at_failure && !waiting.back().first.ok;
      if (!options.durable_in_groups || ended || waiting.size() >= kGroupFiles ||
          std::chrono::steady_clock::now() - first_waiting >= kGroupWait) {
        commit();
      }
    }
    commit();
  };

  // The calling thread is one of the workers; a worker that cannot be started leaves the work
  // to the others.
  std::vector<std::jthread> helpers;
  for (std::size_t k = 1; k < jobs; ++k) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  helpers.clear();  // joins
  if (report_failure) std::rethrow_exception(report_failure);
  return processed.load();
}

}  // namespace commands::batch
