// The command line: `vellumark [FILE.pdf]` opens the window; subcommands run the same engine
// and command functions without it. Results go to standard output, errors to standard error
// as the error text, with a non-zero exit status.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Opens the window, optionally with a PDF to open at start. Returns the exit status.
using WindowLauncher = int (*)(int argc, char** argv, const std::optional<std::string>& file);

int run(int argc, char** argv, WindowLauncher window);

// Subcommands: `args` are the words after the subcommand's name. Each returns the exit status.
using Args = std::vector<std::string>;
int cmd_stamp(const Args& args, std::ostream& out, std::ostream& err);
int cmd_info(const Args& args, std::ostream& out, std::ostream& err);
int cmd_render(const Args& args, std::ostream& out, std::ostream& err);
int cmd_templates(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace cli
