// One line of text shaped with HarfBuzz: characters assigned to faces (the primary face, else
// a fallback that has them), split into runs of one face, one script and one bidirectional
// level, the runs put in visual order (right-to-left runs reversed as the Unicode bidirectional
// algorithm says) and each shaped (ligatures, marks, joining, reordering of complex scripts).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/text/font_set.h"

namespace pdf_engine::text {

struct ShapedGlyph {
  std::shared_ptr<const FontFace> face;
  uint32_t gid = 0;
  // In ems (multiply by the font size): the shaped advance and the offset of the glyph from
  // the pen position (y upward).
  double advance = 0, x_offset = 0, y_offset = 0;
  // The characters this glyph stands for: a cluster's characters go to its glyphs one each in
  // logical order, the first glyph taking any left over; a glyph beyond the characters (a vowel
  // drawn in two parts) stands for nothing (empty). Read in logical order, the glyphs' texts are
  // the typed text. In a right-to-left run, a cluster whose glyphs are not its characters' own
  // gives its whole text to its first glyph, the others standing for nothing.
  std::u32string text;
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;  // visual order, left to right
  double advance = 0;               // the sum of the advances, in ems
  std::u32string missing;           // characters no installed font has, each once, text order
  bool right_to_left = false;       // some run reads right to left
};

// Shapes `utf8` (one line) in the font `spec` names, with fallbacks from `fonts`.
ShapedText shape_text(std::string_view utf8, const FamilySpec& spec, FontSet& fonts);

}  // namespace pdf_engine::text
