// The window module's entry point (cli::kWindowEntrySymbol), looked up by the executable when
// the window is opened. Everything else the window needs from the engine and the commands is
// bound to the executable's copy when the module loads.
#include <optional>
#include <string>

#include "shell/app.h"

extern "C" int vellumark_window_run(int argc, char** argv,
                                    const std::optional<std::string>& file) {
  return shell::run_app(argc, argv, file);
}
