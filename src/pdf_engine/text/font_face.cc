/*
 * Loads a face into HarfBuzz and answers questions about its glyphs, codes, name and widths. Both
 * factories wrap their bytes in a blob and go through the one constructor, which sets the scale
 * and, for CFF outlines, has read_cids() build the glyph-to-CID table that code_for() uses. Faces
 * are handed out as shared const objects and do not change afterwards.
 */
#include "pdf_engine/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <hb-ot.h>

#include "pdf_engine/error.h"

namespace pdf_engine::text {

FontFace::FontFace(std::string key, std::string path, HbBlob blob, unsigned index)
    : key_(std::move(key)), path_(std::move(path)), blob_(std::move(blob)) {
  face_.reset(hb_face_create(blob_.get(), index));
  // HarfBuzz gives an empty face for data it cannot parse instead of failing, so the glyph count
  // is what reveals a bad file or index.
  if (hb_face_get_glyph_count(face_.get()) == 0) {
    throw EngineError("Failed to load font: " + key_ + " holds no glyphs");
  }
  upem_ = hb_face_get_upem(face_.get());
  font_.reset(hb_font_create(face_.get()));
  // At this scale HarfBuzz reports plain font units, which advance_1000() relies on when it
  // divides by upem_.
  hb_font_set_scale(font_.get(), static_cast<int>(upem_), static_cast<int>(upem_));
  HbBlob cff(hb_face_reference_table(face_.get(), HB_TAG('C', 'F', 'F', ' ')));
  cff_ = hb_blob_get_length(cff.get()) > 0;
  if (cff_) read_cids(index);
}

// FreeType reads the CFF's CID map (HarfBuzz does not expose it).
void FontFace::read_cids(unsigned index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob_.get(), &length);
  FT_Face face = nullptr;
  // FreeType reads the blob's memory without copying it, so the face is closed here while blob_
  // still holds the bytes.
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length),
                         static_cast<FT_Long>(index), &face) == 0) {
    FT_Bool keyed = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(face, &keyed) == 0 && keyed) {
      cid_keyed_ = true;
      cids_.resize(static_cast<size_t>(face->num_glyphs));
      for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_UInt cid = 0;
        // A glyph whose CID cannot be read keeps its own id as code.
        cids_[static_cast<size_t>(g)] =
            FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &cid) == 0 ? cid : static_cast<uint32_t>(g);
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

uint32_t FontFace::code_for(uint32_t gid) const {
  if (cid_keyed_ && gid < cids_.size()) return cids_[gid];
  return gid;
}

std::shared_ptr<const FontFace> FontFace::from_file(const std::string& path, unsigned index) {
  HbBlob blob(hb_blob_create_from_file_or_fail(path.c_str()));
  if (!blob) throw EngineError("Failed to load font: cannot read " + path);
  return std::shared_ptr<const FontFace>(
      new FontFace(path + "#" + std::to_string(index), path, std::move(blob), index));
}

std::shared_ptr<const FontFace> FontFace::from_static(std::string_view name,
                                                      std::string_view bytes) {
  // The bytes are not copied, so they must outlive the face.
  HbBlob blob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  return std::shared_ptr<const FontFace>(
      new FontFace("builtin:" + std::string(name), "", std::move(blob), 0));
}

std::string FontFace::postscript_name() const {
  char buf[128];
  unsigned len = sizeof buf;
  hb_ot_name_get_utf8(face_.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf);
  std::string name(buf, len);
  // A PDF name of printable ASCII without delimiters; the face key when the font has none.
  std::string clean;
  // Each unsuitable byte becomes a dash: the key "/fonts/a.ttf#0" gives "-fonts-a.ttf-0".
  for (char c : name.empty() ? key_ : name) {
    const bool ok = c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos;
    clean += ok ? c : '-';
  }
  return clean.empty() ? "Font" : clean;
}

std::optional<uint32_t> FontFace::glyph_for(char32_t cp) const {
  hb_codepoint_t gid = 0;
  if (!hb_font_get_nominal_glyph(font_.get(), cp, &gid)) return std::nullopt;
  return gid;
}

bool FontFace::covers(std::u32string_view cluster) const {
  auto* funcs = hb_unicode_funcs_get_default();
  char32_t base = 0;  // the cluster's characters so far, composed
  for (char32_t cp : cluster) {
    const bool ignorable = hb_unicode_general_category(funcs, cp) == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
                           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
    if (ignorable) continue;
    hb_codepoint_t composed = 0;
    // For "e" and U+0301 the pair composes to U+00E9; if the face has that glyph, the accent needs
    // none of its own and U+00E9 becomes the base for the next mark.
    if (base && hb_unicode_compose(funcs, base, cp, &composed) && glyph_for(composed)) {
      base = composed;
    } else if (glyph_for(cp)) {
      // A mark drawn by its own glyph leaves the base unchanged, so a later mark may still compose
      // with it.
      base = base ? base : cp;
    } else {
      return false;
    }
  }
  return true;
}

double FontFace::advance_1000(uint32_t gid) const {
  return hb_font_get_glyph_h_advance(font_.get(), gid) * 1000.0 / upem_;
}

}  // namespace pdf_engine::text
