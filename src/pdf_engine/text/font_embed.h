// Faces embedded into a PDF as composite fonts: a Type0 font with Identity-H encoding (two-byte
// codes = glyph ids) over a CIDFont (CIDFontType2 with /FontFile2 for TrueType outlines,
// CIDFontType0 with /FontFile3 /OpenType for CFF ones), /W from the glyph advances and a
// /ToUnicode map, so that copying and searching give back the text. Each face is subset to the
// glyphs used and embedded once per document, however many stamps use it. A shown code is the
// glyph id, kept by the subset (FontFace::code_for), or for a CID-keyed CFF font the glyph's
// CID, which the subset's own CID map takes to its new glyph.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/text/font_face.h"

class QPDF;

namespace pdf_engine::text {

class FontEmbedder {
 public:
  explicit FontEmbedder(QPDF& doc) : doc_(doc) {}
  FontEmbedder(const FontEmbedder&) = delete;
  FontEmbedder& operator=(const FontEmbedder&) = delete;

  // The Type0 font object of `face`, added to the document on first use; its contents are
  // written by finish().
  QPDFObjGen font(const std::shared_ptr<const FontFace>& face);
  // Records that `gid` of `face` is shown and stands for `text` (the first text given for a
  // glyph is the one kept).
  void use(const std::shared_ptr<const FontFace>& face, uint32_t gid, const std::u32string& text);
  // Subsets every face used and completes its font objects. Throws EngineError when HarfBuzz
  // cannot subset a face.
  void finish();

 private:
  struct Entry {
    std::shared_ptr<const FontFace> face;
    QPDFObjectHandle type0;
    std::map<uint32_t, uint32_t> gids;          // code -> glyph id
    std::map<uint32_t, std::u32string> glyphs;  // code -> text
  };
  void complete(Entry& entry);

  QPDF& doc_;
  std::map<std::string, Entry> entries_;  // by face key
};

// The /ToUnicode CMap text for code -> text (UTF-16BE in the map).
std::string to_unicode_cmap(const std::map<uint32_t, std::u32string>& glyphs);

}  // namespace pdf_engine::text
