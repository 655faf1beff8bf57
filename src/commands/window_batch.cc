/*
 * Runs the window's batch stamping: the user picks files and a folder, stamp_into_folder() stamps
 * them one after another, and the results are turned into JSON for the page. Progress goes out
 * through a callback as each file starts and finishes, while the same callbacks fill the Outcome
 * returned at the end. Cancelling works through a shared flag per batch id, kept in the Running
 * registry: one caller sets it through cancel() while the batch holds it from start(). One failed
 * file is recorded and does not by itself end the batch here.
 */
#include "commands/window_batch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/batch.h"
#include "commands/batch_jobs.h"
#include "commands/dirs.h"
#include "commands/error.h"
#include "commands/pdf.h"
#include "pdf_engine/model/json_value.h"
#include "util/utf8.h"

namespace commands::window_batch {
namespace fs = std::filesystem;
using pdf_engine::model::Json;

namespace {

std::string compact(const Json& j) { return pdf_engine::model::dump(j, pdf_engine::model::Layout::Compact); }

Json notices_json(const std::vector<std::string>& notices) {
  Json list = Json::array();
  for (const auto& n : notices) list.push_back(n);
  return list;
}

// Checks that need the whole batch, before anything is written.
void check_batch(const std::vector<fs::path>& sources, const std::vector<fs::path>& outputs) {
  batch::refuse_outputs_that_are_sources(sources, outputs);
  // The clash holds two indexes into both lists, since outputs[i] belongs to sources[i]. Both
  // sources are named so the user can see which files collide.
  if (const auto clash = batch::first_repeated_output(outputs)) {
    throw CommandError("Two of the chosen files would be written to the same file " +
                       util::path_text(outputs[clash->second]) + ": " +
                       util::path_text(sources[clash->first]) + " and " +
                       util::path_text(sources[clash->second]) + "; nothing was written");
  }
}

}  // namespace

std::vector<std::string> choose_files(Dialogs& dialogs) {
  DialogOptions options;
  options.filters = {{pdf::kPdfFilterName, {"pdf"}}};
  options.start_directory = dirs::load_dirs().open;
  const auto chosen = dialogs.open_files(options);
  // An empty choice is treated like a cancelled dialog, which also guarantees that paths.front()
  // below exists.
  if (!chosen || chosen->empty()) return {};
  std::vector<std::string> paths;
  // Paths are returned in native form, not as display text, so that stamp_into_folder() can build
  // the same path from them again.
  for (const std::string& c : *chosen) paths.push_back(dialog_path(c).native());
  pdf::remember_open_directory(paths.front());
  return paths;
}

std::optional<std::string> choose_folder(Dialogs& dialogs) {
  DialogOptions options;
  options.start_directory = dirs::load_dirs().save;
  const auto chosen = dialogs.pick_folder(options);
  if (!chosen) return std::nullopt;
  const fs::path folder = dialog_path(*chosen);
  const std::string text = util::path_text(folder);
  // Only the save directory is changed; the one for opening stays. The stored value is display
  // text, while the caller gets the native path.
  dirs::update_dirs([&](dirs::LastDirectories& d) { d.save = text; });
  return folder.native();
}

Outcome stamp_into_folder(const Request& request, const std::atomic<bool>* cancel,
                          const OnProgress& on_progress) {
  if (request.sources.empty()) throw CommandError("No files were chosen to stamp");
  if (request.folder.empty()) throw CommandError("No folder was chosen for the stamped files");
  const std::vector<fs::path> sources(request.sources.begin(), request.sources.end());
  const fs::path folder(request.folder);
  const auto outputs = batch::output_paths(sources, folder);
  // All checks come before the folder is created, so a refused batch leaves nothing behind on
  // disk, not even an empty folder.
  check_batch(sources, outputs);
  std::error_code ec;
  // An existing folder is not an error for this call; `ec` is set only when the folder could not
  // be made.
  fs::create_directories(folder, ec);
  if (ec) throw CommandError("Failed to create folder " + util::path_text(folder) + ": " + ec.message());

  Outcome outcome;
  const std::size_t total = sources.size();
  std::size_t done = 0;     // files reported finished
  std::size_t started = 0;  // files before the one last started (one at a time: all stamped)
  const auto report = [&](Progress step) {
    // Finishes are reported once files are in place, a few at a time, so the count shown is
    // that of the files stamped so far: it never goes back, and the file being stamped is
    // always number `done` + 1.
    step.done = std::max(done, started);
    step.total = total;
    if (on_progress) on_progress(step);
  };
  batch::JobOptions options;
  // The counting relies on this too: `started` equals the number of files before the current one,
  // and the list of files not started is cut at `done`, only while files are taken one by one in
  // order.
  options.jobs = 1;  // one file at a time: the window shows the file being stamped
  options.cancel = cancel;
  // Outputs are made durable together, a few at a time (each fsynced before its rename): a
  // file is reported written once it is in place, at most 200 ms after it was stamped.
  options.durable_in_groups = true;
  options.on_start = [&](std::size_t index) {
    // The zero-based index is also the number of files ahead of this one.
    started = index;
    report({.current = util::path_text(sources[index])});
  };
  batch::stamp_in_parallel(sources, outputs, request.stamps, request.flatten, options,
                           [&](const batch::FileResult& r) {
                             ++done;
                             Progress step;
                             if (r.ok) {
                               Written w{util::path_text(r.source), util::path_text(r.output), {}};
                               for (const auto& n : r.notices) w.notices.push_back(n.text);
                               outcome.written.push_back(std::move(w));
                               // The pointer leads into a vector that may move its elements at the
                               // next push_back, so it holds only during this report; a receiver
                               // that needs the data later must copy it.
                               step.written = &outcome.written.back();
                             } else {
                               outcome.failed.push_back({util::path_text(r.source), r.error});
                               step.failed = &outcome.failed.back();
                             }
                             report(step);
                           });
  // Fewer results than sources is what marks a batch as cancelled, so a cancel that comes after
  // the last file has finished changes nothing. With 5 sources and 2 results, indexes 2, 3 and 4
  // are listed as not started.
  if (done < total) {
    outcome.cancelled = true;
    for (std::size_t i = done; i < total; ++i) outcome.not_started.push_back(util::path_text(sources[i]));
  }
  return outcome;
}

std::string outcome_json(const Outcome& outcome, const std::string& folder) {
  Json written = Json::array();
  for (const auto& w : outcome.written) {
    written.push_back({{"source", w.source}, {"output", w.output}, {"notices", notices_json(w.notices)}});
  }
  Json failed = Json::array();
  for (const auto& f : outcome.failed) failed.push_back({{"source", f.source}, {"error", f.error}});
  Json not_started = Json::array();
  for (const auto& s : outcome.not_started) not_started.push_back(s);
  // The folder arrives as a native path, as choose_folder() returns it, and is turned into display
  // text like the other paths.
  return compact({{"folder", util::path_text(fs::path(folder))},
                  {"written", std::move(written)},
                  {"failed", std::move(failed)},
                  {"notStarted", std::move(not_started)},
                  {"cancelled", outcome.cancelled}});
}

std::string progress_json(const Progress& step, const std::string& batch_id) {
  // Stays null for a report that a file is starting. Both kinds of finish fill the same five keys,
  // so the page can read them without first asking whether the file succeeded.
  Json finished = nullptr;
  if (step.written) {
    finished = {{"source", step.written->source},
                {"output", step.written->output},
                {"ok", true},
                {"error", nullptr},
                {"notices", notices_json(step.written->notices)}};
  } else if (step.failed) {
    finished = {{"source", step.failed->source},
                {"output", nullptr},
                {"ok", false},
                {"error", step.failed->error},
                {"notices", Json::array()}};
  }
  return compact({{"batchId", batch_id},
                  {"done", step.done},
                  {"total", step.total},
                  {"current", step.current ? Json(*step.current) : Json(nullptr)},
                  {"finished", std::move(finished)}});
}

std::shared_ptr<std::atomic<bool>> Running::start(const std::string& id) {
  std::lock_guard lock(mutex_);
  // A flag left by an earlier cancel() is reused, not reset, so a cancel that overtakes the start
  // of its batch still takes effect: the batch begins with the flag already true.
  auto& flag = flags_[id];
  if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
  return flag;
}

void Running::finish(const std::string& id) {
  std::lock_guard lock(mutex_);
  // Drops only the registry's share of the flag; a batch still holding the pointer from start()
  // can go on reading it. A later start() with this id gets a new flag set to false.
  flags_.erase(id);
}

bool Running::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  // The lookup adds an entry when the id is unknown. That entry is then set to true and waits for
  // start(), while the result is false because no flag existed before.
  auto& flag = flags_[id];
  const bool running = flag != nullptr;
  if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
  flag->store(true);
  return running;
}

Running& running() {
  // One registry for the whole process, created at the first call, so that start() and cancel()
  // from different threads meet in the same map under its mutex.
  static Running registry;
  return registry;
}

}  // namespace commands::window_batch
