// Entry point: hands the arguments to the command line, which either runs a subcommand or
// opens the window.
#include "cli/cli.h"

#ifdef VELLUMARK_HAVE_SHELL
#include "shell/app.h"
#endif

int main(int argc, char** argv) {
#ifdef VELLUMARK_HAVE_SHELL
  return cli::run(argc, argv, &shell::run_app);
#else
  return cli::run(argc, argv, nullptr);
#endif
}
