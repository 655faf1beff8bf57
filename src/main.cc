// Entry point: hands the arguments to the command line, which either runs a subcommand or
// opens the window (a run-time module, loaded only then: see cli/window_module.h).
#include "cli/cli.h"

#ifdef VELLUMARK_HAVE_SHELL
#include "cli/window_module.h"
#endif

int main(int argc, char** argv) {
#ifdef VELLUMARK_HAVE_SHELL
  return cli::run(argc, argv, &cli::launch_window);
#else
  return cli::run(argc, argv, nullptr);
#endif
}
