/*
 * Turns the command line into one action: print help or the version, run a subcommand, or open the
 * window. The first word left after removing --automation decides, and the tests run in that
 * order, so a word that matches none of them is taken as the PDF to open. The result is the
 * process's exit status.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/settings.h"

namespace cli {
namespace {

constexpr const char* kUsage = R"(Usage:
  vellumark [--automation] [FILE.pdf]      open the window (and the PDF); --automation also
                                           lets local programs drive it (127.0.0.1:9876)
  vellumark stamp --stamps STAMPS.json [--flatten] [--jobs N] [--json] (--output OUT.pdf | --out-dir DIR) IN.pdf...
                                           add the stamps (an array of placed stamps) to PDFs
  vellumark info IN.pdf                    describe a PDF as JSON
  vellumark render IN.pdf --page N [--scale S] -o OUT.png
                                           render page N (counted from 1) to a PNG
  vellumark templates list                 list the template ids in palette order
  vellumark templates export ID FILE       write one template as JSON
  vellumark templates import FILE          add a template from a JSON file
  vellumark --help | --version

Options of stamp:
  --stamps FILE      the stamps to add: a JSON array of placed stamps
  --flatten          draw the stamps into the page content instead of adding annotations
  --output OUT.pdf   write the one input to OUT.pdf (which may be the input itself)
  --out-dir DIR      write each input to DIR/STEM_stamped.pdf
  --jobs N, -j N     stamp N files at a time (default: the number of processors); the
                     outputs are the same bytes whatever N is
  --json             print one JSON record per input instead of the output path:
                     {"input", "output", "status": "ok"|"failed", "error", "notices"}
  Every input is attempted; results are printed in the order of the inputs. Failures go to
  standard error; while standard error is a terminal, a progress line shows there too.

Exit status: 0 success (stamp: every input written); 1 failure (stamp: any input failed);
2 usage error.
)";

struct Subcommand {
  std::string_view name;
  int (*run)(const Args&, std::ostream&, std::ostream&);
};

// Names are matched exactly and before file names, so a PDF called "info" has to be given as
// "./info".
constexpr Subcommand kSubcommands[] = {
    {"stamp", &cmd_stamp},
    {"info", &cmd_info},
    {"render", &cmd_render},
    {"templates", &cmd_templates},
};

}  // namespace

int run(int argc, char** argv, WindowLauncher window) {
  // Skips the program name; with argc 0 there is none to skip and the list stays empty.
  Args args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The window's one option; the window reads it from argv itself (bridge/automation.h).
  const auto automation_end = std::remove(args.begin(), args.end(), std::string("--automation"));
  // std::remove moves the kept words forward and returns their new end, which differs from end()
  // only if the option occurred. It is found at any position, even after a subcommand's name,
  // where it is then refused.
  const bool automation = automation_end != args.end();
  args.erase(automation_end, args.end());
  if (!args.empty()) {
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
      std::cout << kUsage;
      return 0;
    }
    if (first == "--version" || first == "-V") {
      std::cout << app::kVersion << "\n";
      return 0;
    }
    for (const auto& sub : kSubcommands) {
      if (first == sub.name && automation) {
        std::cerr << "The option --automation applies to the window only\n" << kUsage;
        return 2;
      }
      if (first == sub.name) {
        return sub.run(Args(args.begin() + 1, args.end()), std::cout, std::cerr);
      }
    }
    // A lone "-" is not treated as an option and goes on as a file name.
    if (first.size() > 1 && first[0] == '-') {
      std::cerr << "Unknown option: " << first << "\n" << kUsage;
      return 2;
    }
    if (args.size() > 1) {
      std::cerr << "Too many arguments\n" << kUsage;
      return 2;
    }
  }
  // Tested this late so that help, the version and the subcommands also work without a window.
  if (!window) {
    std::cerr << "This build has no window; use a subcommand (see vellumark --help)\n";
    return 2;
  }
  std::optional<std::string> file;
  if (!args.empty()) file = args.front();
  // argv is passed on whole, still holding --automation, while `file` comes from the filtered
  // words.
  return window(argc, argv, file);
}

}  // namespace cli
