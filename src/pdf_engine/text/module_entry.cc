// The text module's entry point (vellumark-text.so, see text_module.h): one save's shaping and
// embedding over FontSet, shape_text, FontEmbedder and emit_shaped_text.
#include <memory>

#include "pdf_engine/annotate/shaped_text.h"
#include "pdf_engine/text/font_embed.h"
#include "pdf_engine/text/font_set.h"
#include "pdf_engine/text/interface_fonts.h"
#include "pdf_engine/text/shaper.h"
#include "pdf_engine/text/text_module.h"

namespace pdf_engine::text {
namespace {

// Holds the fonts and the embedder of one save. Lines are shaped first, then emitted, and finish
// comes after the last emit, since emitting is what hands glyphs to the embedder. Both helpers are
// created on first use, so a session that draws no text builds neither.
class Session final : public TextSession {
 public:
  explicit Session(QPDF& doc) : doc_(doc) {}

  ShapedLine shape(std::string_view utf8, const std::optional<std::string>& font_family) override {
    auto shaped = std::make_shared<ShapedText>(shape_text(utf8, family_spec(font_family), set()));
    ShapedLine line;
    line.advance = shaped->advance;
    line.missing = shaped->missing;
    // Moved last, because the two lines above still read through the pointer. The line then shares
    // ownership of the glyphs and can be kept until it is emitted.
    line.shaped = std::move(shaped);
    return line;
  }

  void emit(std::string& buf, const ShapedLine& line, double size, double x, double baseline,
            std::string_view actual_text, std::map<std::string, QPDFObjGen>& fonts) override {
    // The shaped pointer is followed without a check, so the line must be one that shape returned.
    annotate::emit_shaped_text(buf, *line.shaped, size, x, baseline, actual_text, embedder(),
                               fonts);
  }

  void finish() override {
    // Without an earlier emit there is no embedder, and finishing leaves the document as it is.
    if (embedder_) embedder_->finish();
  }

 private:
  FontSet& set() {
    if (!set_) set_ = std::make_unique<FontSet>();
    return *set_;
  }
  FontEmbedder& embedder() {
    if (!embedder_) embedder_ = std::make_unique<FontEmbedder>(doc_);
    return *embedder_;
  }

  // Held by reference, so the document must outlive the session.
  QPDF& doc_;
  std::unique_ptr<FontSet> set_;
  std::unique_ptr<FontEmbedder> embedder_;
};

std::unique_ptr<TextSession> open_session(QPDF& doc) { return std::make_unique<Session>(doc); }

std::optional<std::string> font_path_of(std::string_view font_name) {
  if (auto file = standard_font_file(font_name)) return file->path;
  return std::nullopt;
}

}  // namespace
}  // namespace pdf_engine::text

// C linkage keeps the symbol name unmangled so it can be looked up by name, and default visibility
// exports it even when the library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) const pdf_engine::text::TextBackend*
vellumark_text_backend() {
  // A static object, so the returned pointer stays valid between calls for as long as the library
  // is loaded; callers must not free it.
  static const pdf_engine::text::TextBackend backend{pdf_engine::text::kTextBackendVersion,
                                                     &pdf_engine::text::open_session,
                                                     &pdf_engine::text::font_path_of,
                                                     &pdf_engine::text::fallback_face_file};
  return &backend;
}
