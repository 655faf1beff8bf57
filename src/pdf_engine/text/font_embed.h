// Faces embedded into a PDF as composite fonts: a Type0 font with Identity-H encoding (two-byte
// codes = glyph ids) over a CIDFont (CIDFontType2 with /FontFile2 for TrueType outlines,
// CIDFontType0 with /FontFile3 /OpenType for CFF ones), /W from the glyph advances and a
// /ToUnicode map, so that copying and searching give back the text. Each face is subset to the
// glyphs used and embedded once per document, however many stamps use it. A shown code is the
// glyph id, kept by the subset (FontFace::code_for), or for a CID-keyed CFF font the glyph's
// CID, which the subset's own CID map takes to its new glyph.
// A code has one /ToUnicode text, but a glyph may stand for different texts (a vowel sign alone,
// and a character of a reordered cluster elsewhere): a glyph shown with a second text goes to a
// second font of the same face (its own small subset, its own map), and so on. This works alike
// for TrueType and CFF faces, and text whose glyphs keep one meaning each (nearly all) embeds
// each face once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/text/font_face.h"

class QPDF;

namespace pdf_engine::text {

// A glyph as shown: the font object (a Type0 font) and the code.
struct ShownGlyph {
  QPDFObjGen font;
  uint32_t code = 0;
};

class FontEmbedder {
 public:
  explicit FontEmbedder(QPDF& doc) : doc_(doc) {}
  FontEmbedder(const FontEmbedder&) = delete;
  FontEmbedder& operator=(const FontEmbedder&) = delete;

  // Records that `gid` of `face` is shown standing for `text` (empty: for nothing) and gives the
  // font and code to show it with: the face's first font where that code is free or stands for
  // the same text, a new font of the face when there is none. Font objects are added to the
  // document on first use; their contents are written by finish().
  ShownGlyph show(const std::shared_ptr<const FontFace>& face, uint32_t gid, const std::u32string& text);
  // The same, but only when no new font is needed for it (the face's first font is made when
  // it has none); nothing otherwise.
  std::optional<ShownGlyph> show_in_existing(const std::shared_ptr<const FontFace>& face, uint32_t gid,
                                             const std::u32string& text);
  // Subsets every face used and completes its font objects. Throws EngineError when HarfBuzz
  // cannot subset a face.
  void finish();

 private:
  // One font object of a face, with the codes it shows.
  struct Instance {
    QPDFObjectHandle type0;
    std::map<uint32_t, uint32_t> gids;         // code -> glyph id
    std::map<uint32_t, std::u32string> texts;  // code -> text
  };
  struct Entry {
    std::shared_ptr<const FontFace> face;
    std::vector<Instance> instances;
  };
  void complete(const FontFace& face, size_t index, Instance& instance);

  QPDF& doc_;
  std::map<std::string, Entry> entries_;  // by face key
};

// The /ToUnicode CMap text for code -> text (UTF-16BE in the map; an empty text as <>).
std::string to_unicode_cmap(const std::map<uint32_t, std::u32string>& glyphs);

}  // namespace pdf_engine::text
