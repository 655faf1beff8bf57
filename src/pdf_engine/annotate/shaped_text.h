// Content stream operators that show shaped text with embedded fonts. Built into the text module
// (text/text_module.h), which alone links the text libraries.
#pragma once

#include <string>
#include <string_view>

#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/text/font_embed.h"
#include "pdf_engine/text/shaper.h"

namespace pdf_engine::annotate {

// Appends the text object that shows `shaped` at `size` with its pen starting at (x, baseline):
//   /Span << /ActualText <`actual_text` as a PDF text string> >> BDC   (left-to-right text only)
//   BT
//   per stretch of glyphs in one font at one height:
//     /En size Tf, rise Ts (when it changes), 1 0 0 1 x baseline Tm, [<code> adj <code> ...] TJ
//   per character no font has, where its box stands:
//     3 Tr, scale Tz, /En size Tf, 1 0 0 1 x baseline Tm, [<code>] TJ, 100 Tz, 0 Tr
//   ET
//   EMC
//   the marks that stand for nothing (in a cluster with more glyphs than characters, or beside
//   a right-to-left letter that carries its cluster's text): their outlines, filled (m l c h, f)
//   per missing glyph: its box as two rectangles filled even-odd (re, re, f*)
// Each glyph stands where the shaped advances and offsets put it: a TJ adjustment makes up the
// difference between the glyph's width in the font and its shaped advance. Fonts get resource
// names E1, E2, ... in `fonts` (reused when the font is there already) and their glyphs are
// recorded with `embedder`, which gives each glyph its font and code.
// Copying and searching: each glyph's /ToUnicode entry gives its share of its cluster's text, so
// that the glyphs read in order give the typed text (a glyph standing for another text elsewhere
// is shown from a second font of its face); the span gives the typed text of left-to-right text
// whole as well. Right-to-left text has no span: extractors order its glyphs themselves, and a
// span's text would be laid across the line left to right.
// Viewers do not draw glyph 0 (.notdef), so a character no font has is shown as the outline of
// the box the font's .notdef occupies, drawn as a path; the character itself is invisible text
// over the box (the face's space glyph, stretched to the box's advance, standing for it), so
// that readers that take text from glyphs alone give it back too. Glyph 0 would not do: some
// readers skip it in invisible text.
void emit_shaped_text(std::string& buf, const text::ShapedText& shaped, double size, double x,
                      double baseline, std::string_view actual_text, text::FontEmbedder& embedder,
                      ResourceMap& fonts);

}  // namespace pdf_engine::annotate
