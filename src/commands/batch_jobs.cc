#include "commands/batch_jobs.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"

namespace commands::batch {
namespace fs = std::filesystem;

namespace {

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
    r.notices = flatten ? pdf_engine::flatten::flatten_and_save(source, output, stamps)
                        : pdf_engine::annotate::write_annotations(source, output, stamps);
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
  std::mutex report_mutex;
  std::exception_ptr report_failure;  // the first exception thrown by on_done

  const auto work = [&] {
    for (;;) {
      if (options.cancel && options.cancel->load()) return;
      {
        std::lock_guard lock(report_mutex);
        if (report_failure) return;
      }
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      if (options.on_start) {
        std::lock_guard lock(report_mutex);
        if (report_failure) return;
        try {
          options.on_start(i);
        } catch (...) {
          report_failure = std::current_exception();
          return;
        }
      }
      FileResult r = stamp_one(i, sources[i], outputs[i], stamps, flatten);
      processed.fetch_add(1);
      std::lock_guard lock(report_mutex);
      if (report_failure || !on_done) continue;
      try {
        on_done(r);
      } catch (...) {
        report_failure = std::current_exception();
      }
    }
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
