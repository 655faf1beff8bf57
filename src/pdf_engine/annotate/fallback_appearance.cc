/*
 * Writes a stamp without elements straight into a PDF content stream: the rotation, a filled and
 * stroked box, then the text. One decision covers all the text: if the name and every field line
 * fit the standard font, a single BT … ET block shows them, otherwise StampFonts shapes and emits
 * them line by line. Both branches use the same sizes and baselines, so a layout change has to be
 * made in both. The resources are built from font_map only after the text is done, and the form
 * comes last.
 */
#include "pdf_engine/annotate/fallback_appearance.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/fonts.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/paint.h"
#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/annotate/pdf_string.h"
#include "pdf_engine/annotate/stamp_fonts.h"
#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/annotate/transform.h"

namespace pdf_engine::annotate {
namespace {

// Converts before escaping, so the escaping sees the bytes the literal string will hold; an
// unescaped unbalanced parenthesis would break the string.
void show(std::string& buf, std::string_view utf8) {
  buf += "(";
  buf += escape_pdf_string(utf8_to_win_ansi(utf8));
  put_op(buf, ") Tj");
}

}  // namespace

// Ids are compared exactly, case included, so "Paid" gets the default colour at the end.
Color fallback_color(std::string_view id) {
  static const std::pair<std::string_view, Color> kColors[] = {
      {"paid", {0.9, 0.6, 0.1}},         {"void", {0.9, 0.2, 0.3}},
      {"copy", {0.5, 0.5, 0.7}},         {"draft", {0.6, 0.6, 0.6}},
      {"final", {0.2, 0.6, 0.5}},        {"approved", {0.2, 0.7, 0.4}},
      {"received", {0.3, 0.6, 0.8}},     {"for_review", {0.8, 0.5, 0.2}},
      {"cfo_approved", {0.1, 0.5, 0.8}}, {"confidential", {0.8, 0.2, 0.2}},
  };
  for (const auto& [key, colour] : kColors) {
    if (key == id) return colour;
  }
  return {0.5, 0.3, 0.8};
}

QPDFObjGen build_fallback_appearance(const model::SaveStamp& stamp, QPDF& doc, Notices* notices,
                                     StampFonts* fonts) {
  const double W = stamp.width, H = stamp.height;
  std::optional<Color> parsed;
  if (stamp.color) parsed = parse_hex_color(*stamp.color);
  const Color c = parsed.value_or(fallback_color(stamp.template_id));

  // Field lines in key order, so the same stamp always gives the same file.
  std::vector<std::pair<std::string, std::string>> lines(stamp.fields.begin(), stamp.fields.end());
  // Dropped before the layout is chosen: a stamp whose fields are all empty gets the large centred
  // name, not a title with nothing below it.
  std::erase_if(lines, [](const auto& kv) { return kv.second.empty(); });
  std::sort(lines.begin(), lines.end());

  std::string buf;
  put_op(buf, "q");
  apply_rotation(buf, stamp.rotation, W / 2, H / 2);
  put_op(buf, "1 1 1 rg");
  emit_color(buf, c, "RG");
  put_op(buf, "2 w");
  buf += "0 0 ";
  put_number(buf, W, kFallbackDecimals);
  put_number(buf, H, kFallbackDecimals);
  put_op(buf, "re");
  put_op(buf, "B");
  const Color text_colour{0.6 * c.r, 0.6 * c.g, 0.6 * c.b};
  const std::optional<std::string> family = "Helvetica-Bold";
  // One character outside the standard font, in any line, moves the whole stamp to embedded fonts.
  bool standard = fits_standard_font(stamp.template_name, family);
  for (const auto& [key, value] : lines) standard = standard && fits_standard_font(key + ": " + value, family);

  ResourceMap font_map;
  if (standard) {
    put_op(buf, "BT");
    emit_color(buf, text_colour, "rg");
    if (lines.empty()) {
      put_op(buf, "/F1 22 Tf");
      const double t = pdf_text_width(stamp.template_name, "Helvetica-Bold", 22);
      put_number(buf, (W - t) / 2, kFallbackDecimals);
      put_number(buf, (H - 22) / 2, kFallbackDecimals);
      put_op(buf, "Td");
      show(buf, stamp.template_name);
    } else {
      put_op(buf, "/F1 14 Tf");
      buf += "8 ";
      put_number(buf, H - 20, kFallbackDecimals);
      put_op(buf, "Td");
      show(buf, stamp.template_name);
      put_op(buf, "/F1 9 Tf");
      for (const auto& [key, value] : lines) {
        // Td moves relative to the start of the previous line. With H = 82 and two fields the
        // baselines are 62, 48 and 34.
        put_op(buf, "0 -14 Td");
        show(buf, key + ": " + value);
      }
    }
    put_op(buf, "ET");
  } else {
    std::optional<StampFonts> own;
    StampFonts& text_fonts = fonts ? *fonts : own.emplace(doc);
    auto line = [&](const std::string& text, double size, double x, double y, bool centred) {
      const auto shaped = text_fonts.shape(text, family, stamp.template_name, notices);
      // The advance is for size 1, hence the multiplication; a centred line ignores the x passed
      // in.
      if (centred) x = (W - shaped.advance * size) / 2;
      text_fonts.emit(buf, shaped, size, x, y, text, font_map);
    };
    emit_color(buf, text_colour, "rg");
    if (lines.empty()) {
      line(stamp.template_name, 22, 0, (H - 22) / 2, true);
    } else {
      line(stamp.template_name, 14, 8, H - 20, false);
      double y = H - 20;
      // Each line is placed from the form's origin here, so y carries the running baseline that
      // the relative Td keeps in the other branch.
      for (const auto& [key, value] : lines) line(key + ": " + value, 9, 8, y -= 14, false);
    }
    if (own) own->finish();
  }
  put_op(buf, "Q");

  // The standard branch has already written /F1 into the stream; without this entry its Tf would
  // name a missing font.
  font_map["F1"] = add_font(doc, "Helvetica-Bold");
  auto resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", resource_dict(doc, font_map));
  const Box bb = stamp_bbox(W, H, stamp.rotation);
  return add_form(doc, buf, box_array(bb.x0, bb.y0, bb.x1, bb.y1), resources);
}

}  // namespace pdf_engine::annotate
