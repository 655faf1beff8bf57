// The window application: `vellumark [FILE.pdf]`. The page<->native contract the interface
// codes against is described in shell/page_api.h.
#pragma once

#include <optional>
#include <string>

namespace shell {

// Starts the window (and the automation bridge), optionally opening `file` once the page is
// ready, and runs until the user quits. Returns the process's exit status.
int run_app(int argc, char** argv, const std::optional<std::string>& file);

}  // namespace shell
