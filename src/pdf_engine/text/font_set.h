// The fonts a save draws text with: the twin of each standard font name (Nimbus Sans, Roman and
// Mono PS from the URW base 35 set), the built-in Poppins faces, and per character a fallback
// found through fontconfig among the installed Noto fonts. Faces are loaded once per set.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/text/font_face.h"
#include "pdf_engine/text/font_family.h"

namespace pdf_engine::text {

struct FontStyle {
  enum class Design { Sans, Serif, Mono };
  Design design = Design::Sans;
  bool bold = false;
  bool italic = false;
  auto operator<=>(const FontStyle&) const = default;
};

// How a fontFamily name is drawn.
struct FamilySpec {
  std::string family;    // fontconfig family of the primary face ("Nimbus Sans"), or
  std::string builtin;   // the built-in face's name ("Poppins-Bold") when not empty
  FontStyle style;
};

// fontFamily -> face, by font_choice (font_family.h): Helvetica Nimbus Sans, Times Nimbus Roman,
// Courier Nimbus Mono PS, in the chosen weight and slant; Poppins the built-in Poppins-Regular or
// Poppins-Bold.
FamilySpec family_spec(const std::optional<std::string>& font_family);

// The family fontconfig searches for a character the primary face lacks.
const char* fallback_family(FontStyle::Design design);

class FontSet {
 public:
  FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The primary face of a fontFamily name. Throws EngineError when it is not installed.
  std::shared_ptr<const FontFace> primary(const FamilySpec& spec);
  // A face that draws `cluster` (a character and its marks, FontFace::covers) in (as near as
  // there is) the style: a face already in use first, else the best fontconfig match among the
  // Noto fonts. Null when none does.
  std::shared_ptr<const FontFace> fallback(const std::u32string& cluster, const FontStyle& style);
  std::shared_ptr<const FontFace> fallback(char32_t cp, const FontStyle& style) {
    return fallback(std::u32string(1, cp), style);
  }
  // The face whose .notdef box stands for a character no font has (the fallback family's).
  std::shared_ptr<const FontFace> missing_glyph_face(const FontStyle& style);

 private:
  std::shared_ptr<const FontFace> load(const std::string& path, unsigned index);

  std::map<std::string, std::shared_ptr<const FontFace>> faces_;  // by key
  std::vector<std::pair<FontStyle, std::shared_ptr<const FontFace>>> fallbacks_;  // in order of use
  std::map<std::pair<std::u32string, FontStyle>, std::shared_ptr<const FontFace>> by_cluster_;
};

// A font file fontconfig finds for `family` in `style` (TrueType or OpenType only), if any.
struct FontFile {
  std::string path;
  unsigned index = 0;
};
std::optional<FontFile> find_font_file(const std::string& family, const FontStyle& style);

// The installed file of a standard font name's twin ("Helvetica-Bold" -> NimbusSans-Bold.otf),
// for the interface to draw with the same glyphs: the twelve names standard_font_name gives,
// exactly. Nothing for other names (Poppins is built in
// and served with the interface) or when the twin is not installed.
std::optional<FontFile> standard_font_file(std::string_view font_name);

}  // namespace pdf_engine::text
