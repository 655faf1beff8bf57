// `vellumark stamp --stamps STAMPS.json [--flatten] [--jobs N] [--json]
//                  (--output OUT.pdf | --out-dir DIR) IN.pdf...`
//
// STAMPS.json is an array of placed stamps, applied to every input. --output writes the one
// input to OUT.pdf (which may be the input itself); --out-dir writes each input to DIR as its
// stem + "_stamped.pdf", as batch stamping names them (two inputs with the same output name are
// refused before anything is written). Inputs are stamped on N threads (default:
// the processors available), each input whole by one thread, with the same bytes as one thread
// would write; every input is attempted. What is printed per input: stamp_report.h. A progress
// line goes to standard error while it is a terminal. Exit status: 0 when every input was
// written, 1 when any failed (or lost a stamp), 2 for a usage error.
#include <malloc.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/progress.h"
#include "cli/stamp_report.h"
#include "commands/batch.h"
#include "commands/batch_jobs.h"
#include "commands/stamp_looks.h"
#include "pdf_engine/model/json.h"
#include "pdf_engine/model/limits.h"
#include "util/atomic_file.h"
#include "util/file_input.h"
#include "util/utf8.h"

namespace cli {
namespace {

constexpr const char* kStampUsage =
    "Usage: vellumark stamp --stamps STAMPS.json [--flatten] [--jobs N] [--json] "
    "(--output OUT.pdf | --out-dir DIR) IN.pdf...\n";

struct StampOptions {
  std::optional<std::string> stamps;
  bool flatten = false;
  bool json = false;
  unsigned jobs = 0;  // 0: the processors available
  std::optional<std::string> output;
  std::optional<std::string> out_dir;
  std::vector<std::string> inputs;
};

// "--jobs N": a whole number from 1 to 1024.
std::optional<unsigned> parse_jobs(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < 1 || n > 1024) return std::nullopt;
  return n;
}

// Parses the words after "stamp"; returns the problem as text, or nullopt when they are usable.
std::optional<std::string> parse(const Args& args, StampOptions& o) {
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      o.inputs.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--flatten") {
      o.flatten = true;
      continue;
    }
    if (a == "--json") {
      o.json = true;
      continue;
    }
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string name = a, value;
    bool has_value = false;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    std::optional<std::string>* slot = nullptr;
    std::optional<std::string> jobs;
    if (name == "--jobs" || name == "-j") {
      slot = &jobs;
    } else if (name == "--stamps") {
      slot = &o.stamps;
    } else if (name == "--output" || name == "-o") {
      slot = &o.output;
    } else if (name == "--out-dir") {
      slot = &o.out_dir;
    } else {
      return "Unknown option: " + a;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) return "Missing value for " + name;
      value = args[++i];
    }
    *slot = value;
    if (jobs) {
      auto n = parse_jobs(*jobs);
      if (!n) return "Invalid value for " + name + ": " + *jobs + " (a whole number from 1 to 1024)";
      o.jobs = *n;
    }
  }
  if (!o.stamps) return std::string("Missing --stamps STAMPS.json");
  if (o.output && o.out_dir) return std::string("Give either --output or --out-dir, not both");
  if (!o.output && !o.out_dir) return std::string("Missing --output OUT.pdf or --out-dir DIR");
  if (o.inputs.empty()) return std::string("Missing input PDF");
  if (o.output && o.inputs.size() != 1) {
    return std::string("--output takes exactly one input PDF; use --out-dir for several");
  }
  return std::nullopt;
}

// Two inputs whose outputs would have the same name, so that the second would overwrite the
// first: the text naming both, or nullopt.
std::optional<std::string> same_output_name(const std::vector<std::filesystem::path>& sources,
                                            const std::vector<std::filesystem::path>& outputs) {
  const auto clash = commands::batch::first_repeated_output(outputs);
  if (!clash) return std::nullopt;
  return "Two inputs would be written to the same output " + util::path_text(outputs[clash->second]) +
         ": " + util::path_text(sources[clash->first]) + " and " + util::path_text(sources[clash->second]) +
         "; nothing was written";
}

// Stamps every input on o.jobs threads and reports each (stamp_report.h); the exit status.
int stamp_all(const std::vector<std::filesystem::path>& sources,
              const std::vector<std::filesystem::path>& outputs,
              const std::vector<pdf_engine::model::SaveStamp>& stamps, const StampOptions& o,
              std::ostream& out, std::ostream& err) {
  ProgressLine progress(err, &err == &std::cerr && stderr_is_terminal(), sources.size());
  StampReport report(out, progress, o.json, sources.size());
  // One file after another in one process: the memory freed after a file is kept for the next
  // instead of being handed back to the system and asked for again each time (each hand-back
  // flushes address translations on every processor, which cost more than the stamping).
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
  try {
    // Many outputs are made durable together: one fsync per file costs more than the stamping.
    commands::batch::stamp_in_parallel(sources, outputs, stamps, o.flatten,
                                       {.jobs = o.jobs, .durable_in_groups = true},
                                       [&](const commands::batch::FileResult& r) { report.add(r); });
  } catch (const std::exception& e) {  // printing failed (a closed pipe, a full disk)
    progress.finish("");
    err << "Failed to write the report: " << e.what() << "\n";
    return 1;
  }
  std::string summary = "Stamped " + std::to_string(report.written()) + " of " +
                        std::to_string(sources.size()) + " files in " +
                        duration_text(progress.elapsed_seconds());
  if (report.failed()) summary += "; " + std::to_string(report.failed()) + " failed";
  progress.finish(summary);
  return report.exit_status();
}

}  // namespace

int cmd_stamp(const Args& args, std::ostream& out, std::ostream& err) {
  StampOptions o;
  if (auto problem = parse(args, o)) {
    err << *problem << "\n" << kStampUsage;
    return 2;
  }
  std::vector<pdf_engine::model::SaveStamp> stamps;
  try {
    util::FileInput file(*o.stamps);  // read in pieces: a list refused at a limit is never held whole
    std::istream in(&file);
    stamps = pdf_engine::model::save_stamps_from_json(in);
    commands::looks::complete_looks(stamps);
  } catch (const util::FileError& e) {
    err << "Failed to read stamps: " << e.what() << "\n";
    return 1;
  } catch (const pdf_engine::model::TooMuchToStamp& e) {
    err << e.what() << "\n";  // refused as the stamps themselves would be
    return 1;
  } catch (const std::exception& e) {
    err << "Invalid stamps: " << e.what() << "\n";
    return 1;
  }
  std::vector<std::filesystem::path> sources(o.inputs.begin(), o.inputs.end());
  std::vector<std::filesystem::path> outputs;
  if (o.output) {
    outputs.push_back(*o.output);
  } else {
    outputs = commands::batch::output_paths(sources, *o.out_dir);
    try {
      commands::batch::refuse_outputs_that_are_sources(sources, outputs);
    } catch (const std::exception& e) {
      err << e.what() << "\n";
      return 1;
    }
    if (auto clash = same_output_name(sources, outputs)) {
      err << *clash << "\n";
      return 1;
    }
    std::error_code ec;  // a missing folder is made, with its parents
    std::filesystem::create_directories(*o.out_dir, ec);
    if (ec) {
      err << "Failed to create folder " << util::path_text(*o.out_dir) << ": " << ec.message() << "\n";
      return 1;
    }
  }
  return stamp_all(sources, outputs, stamps, o, out, err);
}

}  // namespace cli
