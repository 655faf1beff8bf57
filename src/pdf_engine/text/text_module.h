// Shaped text (HarfBuzz, FriBidi, fontconfig, FreeType) lives in a run-time module,
// vellumark-text.so, loaded on the first text that needs it: text the standard fonts can show
// never loads it, so the command line starts without those libraries and most saves never pay
// for them. This header is all the rest of the program sees of it.
//
// Contract notes:
// - The module is found like the other modules (util/module_search.h), loaded once per process
//   and thread-safely, and never unmapped. A missing or unusable module is an EngineError
//   ("Failed to load fonts: " + the reason); the failure is kept, so later calls give the same
//   reason without searching again.
// - The module links the text code and its few helpers itself and exports only its entry
//   point. Of the program that loads it, it uses only qpdf (the executable's static copy, which
//   it exports, or a test program's shared library), so one copy of qpdf handles a document
//   and test programs load the module as the executable does.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjGen.hh>

#include "util/module_search.h"
#include "util/shared_library.h"

class QPDF;

namespace pdf_engine::text {

struct ShapedText;  // the module's (text/shaper.h); opaque here

// One line of text shaped in the module.
struct ShapedLine {
  std::shared_ptr<const ShapedText> shaped;  // what emit() draws
  double advance = 0;                        // in ems (multiply by the font size)
  std::u32string missing;  // characters no installed font has, each once, in text order
};

// The shaping and font embedding of one save into `doc`: faces are found and loaded once, every
// stamp shares them, and each face is embedded once (annotate/stamp_fonts.h owns one).
class TextSession {
 public:
  virtual ~TextSession() = default;
  // Shapes `utf8` (one line) in the font `font_family` names (text/font_set.h, family_spec),
  // with fallbacks for characters it lacks. Throws EngineError when a font cannot be loaded.
  virtual ShapedLine shape(std::string_view utf8, const std::optional<std::string>& font_family) = 0;
  // Appends the operators that show `line` (annotate/shaped_text.h, emit_shaped_text), naming
  // its fonts in `fonts`.
  virtual void emit(std::string& buf, const ShapedLine& line, double size, double x,
                    double baseline, std::string_view actual_text,
                    std::map<std::string, QPDFObjGen>& fonts) = 0;
  // Writes every font used (subset). Nothing happens when nothing was shaped.
  virtual void finish() = 0;
};

// The table the module hands over. Both sides are built from this header in one build;
// kTextBackendVersion guards against a module left over from another build.
inline constexpr int kTextBackendVersion = 2;
inline constexpr const char* kTextModuleFileName = "vellumark-text.so";
inline constexpr const char* kTextBackendSymbol = "vellumark_text_backend";

struct TextBackend {
  int version;
  std::unique_ptr<TextSession> (*open_session)(QPDF& doc);
  // The installed file of a standard font name's twin (text/font_set.h, standard_font_file).
  std::optional<std::string> (*standard_font_path)(std::string_view font_name);
  // The face a standard font name falls back on for a character, as a file of its own
  // (text/interface_fonts.h, fallback_face_file).
  std::optional<std::string> (*fallback_face_file)(std::string_view font_name, char32_t cp);
};
using TextBackendEntry = const TextBackend* (*)();

// The module, opened, and its table.
struct LoadedTextBackend {
  util::SharedLibrary library;
  const TextBackend* backend = nullptr;
};

// Finds the module with `search` and loads it through `linker`. Throws EngineError naming the
// reason: not installed (and where it was looked for), not loadable, or another build's.
LoadedTextBackend load_text_backend(const util::ModuleSearch& search,
                                    const util::DynamicLinker& linker = util::system_linker());

// Through this build's module (loaded on the first call):
std::unique_ptr<TextSession> open_text_session(QPDF& doc);
std::optional<std::string> standard_font_path(std::string_view font_name);
std::optional<std::string> fallback_face_file(std::string_view font_name, char32_t cp);

}  // namespace pdf_engine::text
