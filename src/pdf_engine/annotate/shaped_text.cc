#include "pdf_engine/annotate/shaped_text.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/text/glyph_outline.h"

namespace pdf_engine::annotate {
namespace {

std::string resource_name(const QPDFObjGen& font, ResourceMap& fonts) {
  int count = 0;
  for (const auto& [name, og] : fonts) {
    if (og == font) return name;
    if (name.starts_with("E")) ++count;
  }
  std::string name = "E" + std::to_string(count + 1);
  fonts[name] = font;
  return name;
}

std::string hex_bytes(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Glyphs of `face` with ink and an advance, to carry the text of characters no font has, one
// each, so that several such characters share a font (readers skip invisible text drawn with
// glyph 0 or an empty glyph).
std::vector<uint32_t> carrier_glyphs(const text::FontFace& face) {
  std::vector<uint32_t> out;
  for (char32_t cp : std::u32string_view(U"xo0123456789abcdefghijklmnpqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    const auto gid = face.glyph_for(cp);
    hb_glyph_extents_t ext{};
    if (gid && *gid != 0 && face.advance_1000(*gid) > 0 &&
        hb_font_get_glyph_extents(face.font(), *gid, &ext) && ext.width > 0) {
      out.push_back(*gid);
    }
  }
  return out;
}

}  // namespace

void emit_shaped_text(std::string& buf, const text::ShapedText& shaped, double size, double x,
                      double baseline, std::string_view actual_text, text::FontEmbedder& embedder,
                      ResourceMap& fonts) {
  // A glyph with advance that stands for nothing (part of a vowel drawn in two) maps to U+2060
  // WORD JOINER inside the span: an invisible format character that readers taking text from
  // glyphs skip or keep invisibly (an empty entry makes some invent a character from the code).
  // Outside a span, right-to-left text, it maps to nothing: extractors order those glyphs by
  // position. (One without advance is drawn as a path, below.)
  static const std::u32string kNothing = U"\u2060";
  const bool in_span = !shaped.right_to_left;
  if (in_span) {
    buf += "/Span <</ActualText <" + hex_bytes(pdf_text_string_bytes(actual_text)) + ">>> BDC\n";
  }
  put_op(buf, "BT");
  struct Box {
    double x, y, w, h;
  };
  std::vector<Box> boxes;
  std::string outlines;  // glyphs drawn as paths

  QPDFObjGen font;      // the font shown with (none yet)
  double rise = 0;
  bool placed = false;  // the text position is set (one Tm, then TJ adjustments only)
  bool open = false;    // a TJ array is being written
  double cursor = 0;    // where the text position stands after the last glyph written
  double scale = 1;     // horizontal scaling (Tz / 100)
  double pen = x;
  // Opens a TJ array that shows `shown`'s font gy above the baseline, the next glyph at gx.
  auto begin = [&](const text::ShownGlyph& shown, double gx, double gy) {
    if (open) put_op(buf, "] TJ");
    if (font != shown.font) {
      buf += "/" + resource_name(shown.font, fonts) + " ";
      put_number(buf, size, kCoordDecimals);
      put_op(buf, "Tf");
      font = shown.font;
    }
    if (gy != rise) {
      put_number(buf, gy, kCoordDecimals);
      put_op(buf, "Ts");
      rise = gy;
    }
    if (!placed) {
      buf += "1 0 0 1 ";
      put_number(buf, gx, kCoordDecimals);
      put_number(buf, baseline, kCoordDecimals);
      put_op(buf, "Tm");
      placed = true;
      cursor = gx;
    }
    buf += "[";
    open = true;
  };
  // Shows `shown` at gx: a TJ adjustment moves the text position from where the last glyph
  // left it.
  auto put_glyph = [&](const text::ShownGlyph& shown, double gx) {
    const double adjust = (cursor - gx) * 1000 / size / scale;
    if (std::fabs(adjust) >= 0.0005) {
      if (buf.back() != '[') buf += " ";
      buf += format_fixed(adjust, 3);
      buf += " ";
    }
    char code[8];
    std::snprintf(code, sizeof code, "<%04X>", shown.code & 0xFFFF);
    buf += code;
  };
  for (const auto& g : shaped.glyphs) {
    const double gx = pen + g.x_offset * size;
    const double gy = g.y_offset * size;
    if (g.gid == 0) {
      hb_glyph_extents_t ext{};
      const double em = g.face->units_per_em();
      if (hb_font_get_glyph_extents(g.face->font(), 0, &ext) && ext.width > 0 && ext.height < 0) {
        boxes.push_back({gx + ext.x_bearing * size / em, baseline + gy + (ext.y_bearing + ext.height) * size / em,
                         ext.width * size / em, -ext.height * size / em});
      } else {
        boxes.push_back({gx + 0.05 * size, baseline + gy, g.advance * size * 0.8, 0.7 * size});
      }
      // The character is also shown as invisible text over the box, a glyph of the face
      // standing for it and stretched to the box's advance (squeezed to next to nothing for a
      // box without advance, a mark), for readers that take text from glyphs alone.
      const auto carriers = g.text.empty() ? std::vector<uint32_t>{} : carrier_glyphs(*g.face);
      std::optional<text::ShownGlyph> carried;
      uint32_t carrier = 0;
      for (uint32_t gid : carriers) {
        if ((carried = embedder.show_in_existing(g.face, gid, g.text))) {
          carrier = gid;
          break;
        }
      }
      if (!carried && !carriers.empty()) {
        carrier = carriers.front();
        carried = embedder.show(g.face, carrier, g.text);
      }
      if (carried) {
        const text::ShownGlyph& shown = *carried;
        const double own = g.face->advance_1000(carrier) / 1000;
        if (open) put_op(buf, "] TJ");
        open = false;
        put_op(buf, "3 Tr");
        scale = std::max(g.advance, own / 100) / own;
        put_number(buf, scale * 100, kCoordDecimals);
        put_op(buf, "Tz");
        begin(shown, gx, gy);
        put_glyph(shown, gx);
        put_op(buf, "] TJ");
        open = false;
        put_op(buf, "100 Tz");
        put_op(buf, "0 Tr");
        cursor = gx + own * scale * size;
        scale = 1;
      }
      pen += g.advance * size;
      continue;
    }
    if (g.text.empty() && g.advance == 0) {
      // A mark that stands for nothing: drawn as a path, so that no reader makes up a character
      // for it from its code (it advances nothing, so readers see no gap either).
      outlines += text::glyph_outline(*g.face, g.gid, gx, baseline + gy, size);
      continue;
    }
    const text::ShownGlyph shown = embedder.show(g.face, g.gid, g.text.empty() && in_span ? kNothing : g.text);
    if (font != shown.font || gy != rise || !open) begin(shown, gx, gy);
    put_glyph(shown, gx);
    cursor = gx + g.face->advance_1000(g.gid) * size / 1000;
    pen += g.advance * size;
  }
  if (open) put_op(buf, "] TJ");
  if (rise != 0) put_op(buf, "0 Ts");
  put_op(buf, "ET");
  if (in_span) put_op(buf, "EMC");
  if (!outlines.empty()) {
    buf += outlines;
    put_op(buf, "f");
  }
  for (const Box& b : boxes) {
    const double t = std::min({size * 0.05, b.w / 4, b.h / 4});
    for (const Box& r : {b, Box{b.x + t, b.y + t, b.w - 2 * t, b.h - 2 * t}}) {
      put_number(buf, r.x, kCoordDecimals);
      put_number(buf, r.y, kCoordDecimals);
      put_number(buf, r.w, kCoordDecimals);
      put_number(buf, r.h, kCoordDecimals);
      put_op(buf, "re");
    }
    put_op(buf, "f*");
  }
}

}  // namespace pdf_engine::annotate
