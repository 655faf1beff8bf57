#include "pdf_engine/annotate/shaped_text.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/text_encoding.h"

namespace pdf_engine::annotate {
namespace {

std::string resource_name(const QPDFObjGen& font, text::FontEmbedder&, ResourceMap& fonts) {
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

}  // namespace

void emit_shaped_text(std::string& buf, const text::ShapedText& shaped, double size, double x,
                      double baseline, std::string_view actual_text, text::FontEmbedder& embedder,
                      ResourceMap& fonts) {
  if (!shaped.right_to_left) {
    buf += "/Span <</ActualText <" + hex_bytes(pdf_text_string_bytes(actual_text)) + ">>> BDC\n";
  }
  put_op(buf, "BT");
  struct Box {
    double x, y, w, h;
  };
  std::vector<Box> boxes;

  const text::FontFace* face = nullptr;
  double rise = 0;
  bool open = false;   // a TJ array is being written
  double cursor = 0;   // where the text position stands after the last glyph written
  double pen = x;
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
      pen += g.advance * size;
      continue;
    }
    const double width = g.face->advance_1000(g.gid) * size / 1000;
    if (face != g.face.get() || gy != rise || !open) {
      if (open) put_op(buf, "] TJ");
      if (face != g.face.get()) {
        const QPDFObjGen font = embedder.font(g.face);
        buf += "/" + resource_name(font, embedder, fonts) + " ";
        put_number(buf, size, kCoordDecimals);
        put_op(buf, "Tf");
        face = g.face.get();
      }
      if (gy != rise) {
        put_number(buf, gy, kCoordDecimals);
        put_op(buf, "Ts");
        rise = gy;
      }
      buf += "1 0 0 1 ";
      put_number(buf, gx, kCoordDecimals);
      put_number(buf, baseline, kCoordDecimals);
      put_op(buf, "Tm");
      buf += "[";
      open = true;
    } else {
      const double adjust = (cursor - gx) * 1000 / size;
      if (std::fabs(adjust) >= 0.0005) {
        buf += " ";
        buf += format_fixed(adjust, 3);
        buf += " ";
      }
    }
    char code[8];
    std::snprintf(code, sizeof code, "<%04X>", g.face->code_for(g.gid) & 0xFFFF);
    buf += code;
    embedder.use(g.face, g.gid, g.text);
    cursor = gx + width;
    pen += g.advance * size;
  }
  if (open) put_op(buf, "] TJ");
  if (rise != 0) put_op(buf, "0 Ts");
  put_op(buf, "ET");
  if (!shaped.right_to_left) put_op(buf, "EMC");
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
