// One font face loaded for shaping and embedding: a TrueType or OpenType (CFF) file, or a face
// of a collection, held through HarfBuzz.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/text/handles.h"

namespace pdf_engine::text {

class FontFace {
 public:
  // Face `index` of the font file at `path`. Throws EngineError when the file cannot be read or
  // holds no glyphs.
  static std::shared_ptr<const FontFace> from_file(const std::string& path, unsigned index = 0);
  // A face held in static memory (a font built into the program), known by `name`.
  static std::shared_ptr<const FontFace> from_static(std::string_view name,
                                                     std::string_view bytes);

  // Identifies the face among all faces of a save: "path#index" or "builtin:name".
  const std::string& key() const { return key_; }
  // The file it came from ("" for a built-in face).
  const std::string& path() const { return path_; }

  hb_face_t* face() const { return face_.get(); }
  hb_font_t* font() const { return font_.get(); }  // scaled to units_per_em

  unsigned units_per_em() const { return upem_; }
  // Outlines in a 'CFF ' table (OpenType/CFF) rather than 'glyf' (TrueType).
  bool is_cff() const { return cff_; }
  // CFF outlines keyed by CID (CJK fonts): a PDF selects their glyphs by CID, through the
  // font's own CID map, which subsetting keeps.
  bool is_cid_keyed() const { return cid_keyed_; }
  // The code a PDF shows `gid` with: its CID in a CID-keyed font, else the glyph id itself.
  uint32_t code_for(uint32_t gid) const;
  // The PostScript name from the 'name' table, or a name made from the key.
  std::string postscript_name() const;

  // The glyph the face's character map gives `cp`, if it has one.
  std::optional<uint32_t> glyph_for(char32_t cp) const;
  // Whether the face draws `cluster` (a character and the marks after it): each character has
  // a glyph or composes with the ones before it into a character that has one; joiners and
  // variation selectors need none.
  bool covers(std::u32string_view cluster) const;
  // The horizontal advance of `gid` in thousandths of the em.
  double advance_1000(uint32_t gid) const;

 private:
  FontFace(std::string key, std::string path, HbBlob blob, unsigned index);
  void read_cids(unsigned index);

  std::string key_, path_;
  HbBlob blob_;
  HbFace face_;
  HbFont font_;
  unsigned upem_ = 1000;
  bool cff_ = false;
  bool cid_keyed_ = false;
  std::vector<uint32_t> cids_;  // gid -> CID, for a CID-keyed font
};

}  // namespace pdf_engine::text
