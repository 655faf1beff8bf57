/*
 * Turns font requests into loaded faces through fontconfig. A request becomes a pattern of family,
 * weight and slant, fontconfig sorts the installed fonts against it, and the sorted list is then
 * filtered here, because it also holds fonts that merely resemble the request. FontSet keeps
 * loaded faces by file or built-in name, so a repeated request gives back the same object.
 * Fallback lookups add two more memories: the faces already used for a style, and the answer found
 * for a cluster. These containers have no lock, so threads must not share a set without one of
 * their own.
 */
#include "pdf_engine/text/font_set.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string_view>

#include "pdf_engine/error.h"
#include "pdf_engine/text/builtin_fonts.h"
#include "pdf_engine/text/handles.h"

namespace pdf_engine::text {
namespace {

void init_fontconfig() {
  // The flag is per process, so sets built on several threads still initialise fontconfig once,
  // and later callers wait until that is done.
  static std::once_flag once;
  std::call_once(once, [] { FcInit(); });
}

// Copies the first value out, since the string belongs to the pattern and dies with it. A missing
// value gives an empty string, which matches no format or family prefix tested below.
std::string pattern_string(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// Faces HarfBuzz can shape and a PDF can embed: TrueType and OpenType (CFF) files.
bool usable_format(FcPattern* p) {
  const std::string format = pattern_string(p, FC_FONTFORMAT);
  return format == "TrueType" || format == "CFF";
}

bool same_family(FcPattern* p, std::string_view family) {
  // A font may list several family names, for example one per language, so the index climbs until
  // fontconfig has no further value. That also ends the loop.
  for (int i = 0;; ++i) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, i, &value) != FcResultMatch) return false;
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(std::string(family).c_str())) == 0) {
      return true;
    }
  }
}

// The pattern comes back without substitutions, so a caller can still add to it, as fallback does
// with a character set, before sorted_fonts completes it.
FcPatternHandle style_pattern(const std::string& family, const FontStyle& style) {
  FcPatternHandle pat(FcPatternCreate());
  FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat.get(), FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat.get(), FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return pat;
}

// Fonts in fontconfig's order of preference for `pat`.
FcFontSetHandle sorted_fonts(FcPattern* pat) {
  init_fontconfig();
  // Both substitutions change the caller's pattern in place. The configuration's rules go first
  // and the defaults then fill what is still unset; fontconfig expects both before a sort.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off. With it on, a font adding no new characters to those before it
  // would be dropped, and the family being looked for could vanish from the list.
  return FcFontSetHandle(FcFontSort(nullptr, pat, FcFalse, nullptr, &result));
}

FontFile file_of(FcPattern* p) {
  // Index 0 stands when the pattern has none; other values pick a face within a collection file.
  int index = 0;
  FcPatternGetInteger(p, FC_INDEX, 0, &index);
  return {pattern_string(p, FC_FILE), static_cast<unsigned>(index)};
}

}  // namespace

FamilySpec family_spec(const std::optional<std::string>& font_family) {
  using D = FontStyle::Design;
  const FontChoice c = font_choice(font_family);
  switch (c.typeface) {
    // The empty family and filled builtin send primary to the built-in bytes. Italic is fixed to
    // false, so a slanted request is drawn upright.
    case Typeface::Poppins: return {"", c.bold ? "Poppins-Bold" : "Poppins-Regular", {D::Sans, c.bold, false}};
    case Typeface::Courier: return {"Nimbus Mono PS", "", {D::Mono, c.bold, c.italic}};
    case Typeface::Times: return {"Nimbus Roman", "", {D::Serif, c.bold, c.italic}};
    case Typeface::Helvetica: break;
  }
  return {"Nimbus Sans", "", {D::Sans, c.bold, c.italic}};
}

const char* fallback_family(FontStyle::Design design) {
  switch (design) {
    case FontStyle::Design::Serif: return "Noto Serif";
    case FontStyle::Design::Mono: return "Noto Sans Mono";
    case FontStyle::Design::Sans: break;
  }
  return "Noto Sans";
}

std::optional<FontFile> find_font_file(const std::string& family, const FontStyle& style) {
  auto pat = style_pattern(family, style);
  auto fonts = sorted_fonts(pat.get());
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* p = fonts->fonts[i];
    // The family test rejects the substitutes fontconfig offers when the family is absent. Weight
    // and slant only affect the order: if a family is installed in regular alone, a bold request
    // still gets that file.
    if (same_family(p, family) && usable_format(p)) return file_of(p);
  }
  return std::nullopt;
}

std::optional<FontFile> standard_font_file(std::string_view font_name) {
  // Only the standard names themselves, exactly as written.
  const std::string name(font_name);
  // A name passes only if choosing a font for it and naming that choice gives the same text back.
  // A name that maps to some other standard name is refused here.
  if (standard_font_name(font_choice(name)) != font_name) return std::nullopt;
  const FamilySpec spec = family_spec(name);
  return find_font_file(spec.family, spec.style);
}

FontSet::FontSet() { init_fontconfig(); }

std::shared_ptr<const FontFace> FontSet::load(const std::string& path, unsigned index) {
  const std::string key = path + "#" + std::to_string(index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  auto face = FontFace::from_file(path, index);
  // Stored only after loading has succeeded, so a load that throws leaves no entry behind and a
  // later call tries again.
  faces_[key] = face;
  return face;
}

std::shared_ptr<const FontFace> FontSet::primary(const FamilySpec& spec) {
  if (!spec.builtin.empty()) {
    // The prefix keeps built-in names apart from the "path#index" keys that load puts in the same
    // map.
    const std::string key = "builtin:" + spec.builtin;
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    const std::string_view bytes = builtin_font(spec.builtin);
    if (bytes.empty()) throw EngineError("Failed to load font: no built-in font " + spec.builtin);
    auto face = FontFace::from_static(spec.builtin, bytes);
    faces_[key] = face;
    return face;
  }
  auto file = find_font_file(spec.family, spec.style);
  if (!file) throw EngineError("Failed to load font: " + spec.family + " is not installed");
  return load(file->path, file->index);
}

std::shared_ptr<const FontFace> FontSet::fallback(const std::u32string& cluster, const FontStyle& style) {
  auto cache_key = std::make_pair(cluster, style);
  // A stored null counts as a hit, so a cluster no font can draw costs one search and not one per
  // occurrence.
  if (auto it = by_cluster_.find(cache_key); it != by_cluster_.end()) return it->second;
  if (cluster.empty()) return nullptr;
  const char32_t cp = cluster[0];
  std::shared_ptr<const FontFace> found;
  // Trying faces already in use first keeps neighbouring characters of a script in one face, which
  // means fewer runs and fewer fonts. The style must be equal in design, weight and slant.
  for (const auto& [s, face] : fallbacks_) {
    if (s == style && face->covers(cluster)) {
      found = face;
      break;
    }
  }
  if (!found) {
    auto pat = style_pattern(fallback_family(style.design), style);
    FcCharSetHandle chars(FcCharSetCreate());
    // Only the first character guides the search. Whether the marks after it can be drawn too is
    // checked by covers once a face is loaded.
    FcCharSetAddChar(chars.get(), cp);
    FcPatternAddCharSet(pat.get(), FC_CHARSET, chars.get());
    auto fonts = sorted_fonts(pat.get());
    // In fontconfig's order, a family of the fallback's own design first ("Noto Serif ..."),
    // then any "Noto Sans ...", then any Noto family.
    const std::string preferred[] = {fallback_family(style.design), "Noto Sans", "Noto"};
    // The prefix is the outer loop, so it outranks fontconfig's order: for a serif style, a usable
    // "Noto Serif" font at position 9 beats a "Noto Sans" font at position 2.
    for (const auto& prefix : preferred) {
      for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcPattern* p = fonts->fonts[i];
        FcCharSet* has = nullptr;
        if (!pattern_string(p, FC_FAMILY).starts_with(prefix) || !usable_format(p)) continue;
        // Reads coverage from fontconfig's own data, so files without the character are skipped
        // before being opened. The set belongs to the pattern and must not be destroyed here.
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp)) {
          continue;
        }
        const FontFile file = file_of(p);
        try {
          auto face = load(file.path, file.index);
          if (face->covers(cluster)) found = face;
        } catch (const EngineError&) {
          // an unreadable file: try the next match
        }
      }
      if (found) break;
    }
    // Reached only when no remembered face of this style covered the cluster, so a face is not
    // listed twice for one style.
    if (found) fallbacks_.emplace_back(style, found);
  }
  // The key is moved from here, so it must not be read afterwards. Null results are stored as
  // well.
  by_cluster_[std::move(cache_key)] = found;
  return found;
}

std::shared_ptr<const FontFace> FontSet::missing_glyph_face(const FontStyle& style) {
  auto file = find_font_file(fallback_family(style.design), style);
  // The second attempt gives up design, weight and slant together, since a plain box is better
  // than none. If this fails too, the caller gets null and must choose a face itself.
  if (!file) file = find_font_file("Noto Sans", FontStyle{});
  if (!file) return nullptr;
  return load(file->path, file->index);
}

}  // namespace pdf_engine::text
