// "Stamp Other Files…" from the window: the stamps placed on the open document applied to
// several PDFs chosen in one multi-select dialog, written into a chosen folder. The files are
// stamped one at a time on the calling (pool) thread; each start and each finished file is
// reported as it happens, and a cancel stops the batch after the file being written.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/dialogs.h"
#include "pdf_engine/model/stamp.h"

namespace commands::window_batch {

// The multi-select open dialog (filter "PDF Files", starting in the remembered open
// directory); remembers the first chosen file's directory as the open directory. The chosen
// paths in the dialog's order; empty when cancelled. "Invalid file URL" for a non-local file.
std::vector<std::string> choose_files(Dialogs& dialogs);

// The folder dialog (starting in the remembered save directory); remembers the folder itself
// as the save directory. nullopt when cancelled.
std::optional<std::string> choose_folder(Dialogs& dialogs);

struct Request {
  std::vector<std::string> sources;
  std::string folder;
  std::vector<pdf_engine::model::SaveStamp> stamps;
  bool flatten = false;
};

struct Written {
  std::string source, output;
  std::vector<std::string> notices;  // what the engine left out or did differently
};
struct Failed {
  std::string source, error;
};

// How the batch ended: every written output and every failure in the order of the sources,
// and the sources never started because the batch was cancelled.
struct Outcome {
  std::vector<Written> written;
  std::vector<Failed> failed;
  std::vector<std::string> not_started;
  bool cancelled = false;
};

// One step of the batch as the window shows it: `done` of `total` files stamped (never less
// than in an earlier step); `current` is the file being stamped now, number `done` + 1 (none
// between files and at the end); `finished` the file that just finished, if this step reports
// one: a file is reported finished once it is in place, so finishes come a few at a time
// (up to 32 files or 200 ms after they were stamped), after later files' starts.
struct Progress {
  std::size_t done = 0, total = 0;
  std::optional<std::string> current;
  const Written* written = nullptr;
  const Failed* failed = nullptr;
};
using OnProgress = std::function<void(const Progress&)>;

// Checks the whole batch first (throws CommandError, nothing written: no sources, no folder,
// an output that would replace a source, two sources with the same output name), creates the
// folder when missing, then stamps each source in order into FOLDER/<stem>_stamped.pdf. A file
// that fails is reported and the next one goes on. When `cancel` becomes true, the file being
// written is finished and no other is started.
Outcome stamp_into_folder(const Request& request, const std::atomic<bool>* cancel,
                          const OnProgress& on_progress);

// The outcome and a progress step as compact JSON for the page:
//   outcome: {"folder","written":[{"source","output","notices":[..]}],
//             "failed":[{"source","error"}],"notStarted":[..],"cancelled":bool}
//   step:    {"batchId","done","total","current":text|null,
//             "finished":null|{"source","output","ok":bool,"error":text|null,"notices":[..]}}
std::string outcome_json(const Outcome& outcome, const std::string& folder);
std::string progress_json(const Progress& step, const std::string& batch_id);

// The batches running now, by the page's name for each, so that a cancel can reach one.
class Running {
 public:
  // Registers `id` for the life of the returned flag's holder; a cancel that came before is
  // kept (the flag starts true).
  std::shared_ptr<std::atomic<bool>> start(const std::string& id);
  void finish(const std::string& id);
  // Sets the flag of the batch `id`; true when that batch is running.
  bool cancel(const std::string& id);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> flags_;
};

// The process's one registry.
Running& running();

}  // namespace commands::window_batch
