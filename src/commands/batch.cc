/*
 * Names the stamped copies, refuses a batch that would overwrite its own input, and runs the
 * stamping. stamp_files derives all output paths and checks them against all sources before the
 * first job starts, since an early output could otherwise replace a source not yet read. A
 * callback then gathers the results into the list of written paths or the first error.
 */
#include "commands/batch.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "commands/batch_jobs.h"
#include "commands/error.h"
#include "pdf_engine/error.h"
#include "util/utf8.h"

namespace commands::batch {
namespace fs = std::filesystem;

namespace {

// A file's identity on disk, and its path as the system resolves it; each computed once per
// path, so the check below stays linear in the number of files.
struct FileKey {
  std::string resolved;                 // absolute, links followed as far as they exist
  std::optional<std::pair<dev_t, ino_t>> inode;  // when the file exists
};

// Both halves are needed: the resolved path also works for an output that does not exist yet,
// while the inode catches a hard link, whose path differs. If resolving fails, the path is only
// normalised as text, so links in it are not followed.
FileKey key_of(const fs::path& p) {
  FileKey k;
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  const fs::path canon = fs::weakly_canonical(abs, ec);
  k.resolved = (ec ? abs.lexically_normal() : canon).native();
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) k.inode = std::make_pair(st.st_dev, st.st_ino);
  return k;
}

struct InodeHash {
  // A collision costs only an extra comparison, because the set still compares the full pairs.
  size_t operator()(const std::pair<dev_t, ino_t>& v) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(v.first) * 1000003u ^ static_cast<uint64_t>(v.second));
  }
};

}  // namespace

fs::path output_name(const fs::path& source) {
  const fs::path name = source.filename();
  std::string stem = "output";
  if (!name.empty() && name != "." && name != "..") {
    // A leading dot starts no extension, so ".pdf" is its own stem and gives ".pdf_stamped.pdf".
    const std::string s = name.stem().native();
    if (!s.empty() && util::is_valid_utf8(s)) stem = s;
  }
  return fs::path(stem + "_stamped.pdf");
}

std::vector<fs::path> output_paths(const std::vector<fs::path>& sources, const fs::path& out_dir) {
  std::vector<fs::path> out;
  out.reserve(sources.size());
  for (const auto& s : sources) out.push_back(out_dir / output_name(s));
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> first_repeated_output(
    const std::vector<fs::path>& outputs) {
  std::map<fs::path, std::size_t> first;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // emplace keeps the index already stored for a path, so the list a, b, a, b stops at i = 2 and
    // returns (0, 2).
    auto [at, fresh] = first.emplace(outputs[i], i);
    if (!fresh) return std::make_pair(at->second, i);
  }
  return std::nullopt;
}

void refuse_outputs_that_are_sources(const std::vector<fs::path>& sources,
                                     const std::vector<fs::path>& outputs) {
  std::unordered_set<std::string> paths;
  std::unordered_set<std::pair<dev_t, ino_t>, InodeHash> inodes;
  for (const auto& src : sources) {
    FileKey k = key_of(src);
    paths.insert(std::move(k.resolved));
    if (k.inode) inodes.insert(*k.inode);
  }
  for (const auto& out : outputs) {
    const FileKey k = key_of(out);
    if (paths.count(k.resolved) || (k.inode && inodes.count(*k.inode))) {
      throw CommandError("Output file would replace a source file: " + util::path_text(out));
    }
  }
}

std::vector<fs::path> stamp_files(const std::vector<fs::path>& sources, const fs::path& out_dir,
                                  const std::vector<pdf_engine::model::SaveStamp>& stamps,
                                  bool flatten) {
  const auto outputs = output_paths(sources, out_dir);
  refuse_outputs_that_are_sources(sources, outputs);
  // One file at a time, in order, made durable in groups; the first failure ends the batch.
  JobOptions options;
  // With one job no helper thread is started and the callback below runs on this thread, so
  // failure and written need no lock.
  options.jobs = 1;
  options.durable_in_groups = true;
  options.stop_at_failure = true;
  std::vector<fs::path> written;
  written.reserve(outputs.size());
  std::optional<std::string> failure;
  stamp_in_parallel(sources, outputs, stamps, flatten, options, [&](const FileResult& r) {
    // A group commit can report further files after a failed one; the first error stands.
    if (failure) return;
    if (!r.ok) {
      failure = r.error;
    } else {
      written.push_back(r.output);
    }
  });
  if (failure) {
    if (written.empty()) throw pdf_engine::EngineError(*failure);
    std::string list;
    for (const auto& w : written) list += (list.empty() ? "" : ", ") + util::path_text(w);
    throw pdf_engine::EngineError(*failure + " (written before the failure: " + list + ")");
  }
  return written;
}

}  // namespace commands::batch
