// Batch stamping: one list of stamps applied to many PDFs, written into one folder. Shared by
// the batch_stamp command (after its folder dialog) and `vellumark stamp --out-dir`.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "pdf_engine/model/stamp.h"

namespace commands::batch {

// The output file name for a source: its stem (the file name without the last extension; a
// name without one is its own stem) followed by "_stamped.pdf", the same with and without
// flattening. "report.final.pdf" -> "report.final_stamped.pdf", "scan" -> "scan_stamped.pdf",
// "x_stamped.pdf" -> "x_stamped_stamped.pdf". When the path has no usable file name (empty,
// ending in a separator, "." or "..") or its stem is not valid UTF-8, the stem is "output".
std::filesystem::path output_name(const std::filesystem::path& source);

// out_dir / output_name(source) for every source, in order.
std::vector<std::filesystem::path> output_paths(const std::vector<std::filesystem::path>& sources,
                                                const std::filesystem::path& out_dir);

// The first pair of entries (earlier, later) of `outputs` naming the same path, compared as
// written; nullopt when all differ.
std::optional<std::pair<std::size_t, std::size_t>> first_repeated_output(
    const std::vector<std::filesystem::path>& outputs);

// Throws CommandError when one of `outputs` is one of `sources` (the same file by path or by
// identity). Run before anything of a batch is written.
void refuse_outputs_that_are_sources(const std::vector<std::filesystem::path>& sources,
                                     const std::vector<std::filesystem::path>& outputs);

// Stamps every source into out_dir and returns the written paths, one per source, in order.
// All output paths are computed first; if one of them is one of the sources themselves (the
// same file by path or by identity), nothing is written and CommandError is thrown. Then the
// files are processed one at a time, in order, through the annotation writer or, with
// `flatten`, through flattening (batch_jobs.h: a source unlocked in this session opens with its
// password; outputs are made durable in groups, each fsynced before it is renamed into place);
// the first failure ends the batch with that error
// (EngineError; when files were written before it, its text ends with " (written before the
// failure: PATH, PATH)"), and files written before it stay. Sources with the same stem write
// the same output; the later one wins.
std::vector<std::filesystem::path> stamp_files(const std::vector<std::filesystem::path>& sources,
                                               const std::filesystem::path& out_dir,
                                               const std::vector<pdf_engine::model::SaveStamp>& stamps,
                                               bool flatten);

}  // namespace commands::batch
