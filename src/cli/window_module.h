// The window lives in a run-time module (vellumark-window.so) that the executable loads only
// when the window is opened, so the command line starts without GTK and WebKitGTK. The module
// binds to the executable's own engine and commands (the executable exports its symbols), so
// there is one copy of every global: one PDFium lock, one command table.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "util/module_search.h"
#include "util/shared_library.h"

namespace cli {

inline constexpr const char* kWindowModuleFileName = "vellumark-window.so";
// The module's entry point: extern "C", with the signature of cli::WindowLauncher.
inline constexpr const char* kWindowEntrySymbol = "vellumark_window_run";

// Finds and loads the module with `search` and `linker`, then runs the window. A missing or
// unloadable module is reported on `err` as one line and gives exit status 1. The module stays
// mapped until the process ends (GTK's threads and registrations outlive the call).
int run_window_module(int argc, char** argv, const std::optional<std::string>& file,
                      const util::ModuleSearch& search, const util::DynamicLinker& linker,
                      std::ostream& err);

// A cli::WindowLauncher: run_window_module with this build's search and the system's linker,
// errors on standard error.
int launch_window(int argc, char** argv, const std::optional<std::string>& file);

}  // namespace cli
