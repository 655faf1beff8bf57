/*
 * Finds the window module, loads it, looks up its entry point and passes control to it, returning
 * the window's own exit status.
 */
#include "cli/window_module.h"

#include <iostream>

#include "cli/cli.h"

namespace cli {

int run_window_module(int argc, char** argv, const std::optional<std::string>& file,
                      const util::ModuleSearch& search, const util::DynamicLinker& linker,
                      std::ostream& err) {
  const auto path = util::find_module(kWindowModuleFileName, search);
  if (!path) {
    err << "Cannot open the window: " << util::module_not_found_text(kWindowModuleFileName, search)
        << "\n";
    return 1;
  }
  WindowLauncher entry = nullptr;
  util::SharedLibrary library;
  try {
    // library is destroyed when this function returns, so kNever is what keeps the module's code
    // mapped after that.
    library = util::SharedLibrary::open(*path, linker, util::SharedLibrary::Unload::kNever);
    entry = reinterpret_cast<WindowLauncher>(library.symbol(kWindowEntrySymbol));
  } catch (const util::BindError& e) {
    err << "Cannot open the window: " << path->string() << " could not be loaded: " << e.what()
        << "\n";
    return 1;
  }
  // Called outside the try block, so a BindError thrown while the window runs is not reported as a
  // failed load.
  return entry(argc, argv, file);
}

int launch_window(int argc, char** argv, const std::optional<std::string>& file) {
  return run_window_module(argc, argv, file, util::build_module_search(), util::system_linker(),
                           std::cerr);
}

}  // namespace cli
