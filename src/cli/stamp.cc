// `vellumark stamp --stamps STAMPS.json [--flatten] (--output OUT.pdf | --out-dir DIR) IN.pdf...`
//
// STAMPS.json is an array of placed stamps, applied to every input. --output writes the one
// input to OUT.pdf (which may be the input itself); --out-dir writes each input to DIR as its
// stem + "_stamped.pdf", as batch stamping names them. Prints the written paths, one per line;
// errors go to standard error as their text, with exit status 1 (2 for a usage error).
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "commands/batch.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"
#include "util/utf8.h"

namespace cli {
namespace {

constexpr const char* kStampUsage =
    "Usage: vellumark stamp --stamps STAMPS.json [--flatten] (--output OUT.pdf | --out-dir DIR) "
    "IN.pdf...\n";

struct StampOptions {
  std::optional<std::string> stamps;
  bool flatten = false;
  std::optional<std::string> output;
  std::optional<std::string> out_dir;
  std::vector<std::string> inputs;
};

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
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string name = a, value;
    bool has_value = false;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    std::optional<std::string>* slot = nullptr;
    if (name == "--stamps") {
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

}  // namespace

int cmd_stamp(const Args& args, std::ostream& out, std::ostream& err) {
  StampOptions o;
  if (auto problem = parse(args, o)) {
    err << *problem << "\n" << kStampUsage;
    return 2;
  }
  std::vector<pdf_engine::model::SaveStamp> stamps;
  try {
    stamps = pdf_engine::model::save_stamps_from_json(util::read_file(*o.stamps));
  } catch (const util::FileError& e) {
    err << "Failed to read stamps: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "Invalid stamps: " << e.what() << "\n";
    return 1;
  }
  try {
    if (o.output) {
      if (o.flatten) {
        pdf_engine::flatten::flatten_and_save(o.inputs[0], *o.output, stamps);
      } else {
        pdf_engine::annotate::write_annotations(o.inputs[0], *o.output, stamps);
      }
      out << util::path_text(*o.output) << "\n";
      return 0;
    }
    std::vector<std::filesystem::path> sources(o.inputs.begin(), o.inputs.end());
    for (const auto& p : commands::batch::stamp_files(sources, *o.out_dir, stamps, o.flatten)) {
      out << util::path_text(p) << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace cli
