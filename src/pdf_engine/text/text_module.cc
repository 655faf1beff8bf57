/*
 * Loads the shaped-text module and forwards the three public calls to the function table it hands
 * over. Each forwarder goes through backend(), whose first call finds the module, opens it and
 * checks its version; later calls reuse the stored table or throw the stored reason again.
 * load_text_backend keeps no state of its own, so it can be run with another search or linker.
 */
#include "pdf_engine/text/text_module.h"

#include "pdf_engine/error.h"

namespace pdf_engine::text {

LoadedTextBackend load_text_backend(const util::ModuleSearch& search,
                                    const util::DynamicLinker& linker) {
  const auto file = util::find_module(kTextModuleFileName, search);
  if (!file) {
    throw EngineError("Failed to load fonts: the text library is not installed: " +
                      util::module_not_found_text(kTextModuleFileName, search));
  }
  LoadedTextBackend loaded;
  try {
    // Never unmapped: fontconfig and HarfBuzz keep process-wide state until exit.
    loaded.library = util::SharedLibrary::open(*file, linker, util::SharedLibrary::Unload::kNever);
    auto entry = reinterpret_cast<TextBackendEntry>(loaded.library.symbol(kTextBackendSymbol));
    loaded.backend = entry();
  } catch (const util::BindError& e) {
    throw EngineError(std::string("Failed to load fonts: the text library could not be loaded: ") +
                      e.what());
  }
  // Tested before any function pointer in the table is used, since a table from another build may
  // be laid out differently. A null table gets the same error.
  if (!loaded.backend || loaded.backend->version != kTextBackendVersion) {
    throw EngineError("Failed to load fonts: the text library " + file->string() +
                      " belongs to another version of the program");
  }
  return loaded;
}

namespace {

// The outcome of the one load attempt: the table, or the reason it is unavailable.
struct BackendSlot {
  LoadedTextBackend loaded;
  std::string error;
};

const TextBackend& backend() {
  // The catch sits inside the initializer because an exception leaving it would leave the static
  // uninitialised, and the next call would search again.
  static const BackendSlot slot = [] {  // thread-safe, once
    BackendSlot s;
    try {
      s.loaded = load_text_backend(util::build_module_search());
    } catch (const EngineError& e) {
      s.error = e.what();
    }
    return s;
  }();
  if (!slot.loaded.backend) throw EngineError(slot.error);
  return *slot.loaded.backend;
}

}  // namespace

std::unique_ptr<TextSession> open_text_session(QPDF& doc) { return backend().open_session(doc); }

std::optional<std::string> standard_font_path(std::string_view font_name) {
  return backend().standard_font_path(font_name);
}

std::optional<std::string> fallback_face_file(std::string_view font_name, char32_t cp) {
  return backend().fallback_face_file(font_name, cp);
}

}  // namespace pdf_engine::text
