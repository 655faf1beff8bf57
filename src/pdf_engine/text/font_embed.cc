/*
 * Collects the glyphs a document shows and writes the composite fonts that draw them. show() and
 * show_in_existing() choose a font and code at once and hand out the id of a still empty
 * dictionary, so the id can be used before the subset exists. finish() then has complete() fill
 * that same dictionary from the glyph and text maps gathered meanwhile. Show every glyph before
 * calling finish(), since a font already completed is not written again.
 */
#include "pdf_engine/text/font_embed.h"

#include <cmath>
#include <cstdio>

#include <hb-ot.h>
#include <qpdf/QPDF.hh>

#include "pdf_engine/error.h"
#include "pdf_engine/text/handles.h"

namespace pdf_engine::text {
namespace {

QPDFObjectHandle name(const std::string& n) { return QPDFObjectHandle::newName("/" + n); }
QPDFObjectHandle integer(long long v) { return QPDFObjectHandle::newInteger(v); }
QPDFObjectHandle real(double v) { return QPDFObjectHandle::newReal(v, 3, true); }

std::string hex4(uint32_t v) {
  char buf[8];
  // The mask holds the result to four digits, the width of a two-byte code or one UTF-16 unit.
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

std::string utf16_hex(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp >= 0x10000) {
      // Characters above U+FFFF become a surrogate pair: U+1F600 leaves v = 0xF600, whose upper
      // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      const char32_t v = cp - 0x10000;
      out += hex4(0xD800 + (v >> 10));
      out += hex4(0xDC00 + (v & 0x3FF));
    } else {
      out += hex4(cp);
    }
  }
  return out;
}

// Six capital letters naming the subset, the same for the same face, font and glyphs.
std::string subset_tag(const std::string& key, size_t index, const std::map<uint32_t, uint32_t>& glyphs) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (unsigned char c : key) mix(c);
  // A face's later fonts also mix in their index, so that two subsets with the same codes do not
  // normally share a name. The codes come in the map's ascending order, so the order of showing
  // does not matter.
  if (index > 0) mix(index);
  for (const auto& [code, gid] : glyphs) mix(code);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    // The letters are base-26 digits, lowest first: a hash of 27 would give BBAAAA.
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// The face cut down to the glyphs of `glyphs` (code -> glyph id) and .notdef, layout tables
// dropped.
std::string subset_bytes(const FontFace& face, const std::map<uint32_t, uint32_t>& glyphs) {
  HbSubsetInput input(hb_subset_input_create_or_fail());
  if (!input) throw EngineError("Failed to embed font: out of memory");
  hb_set_t* gids = hb_subset_input_glyph_set(input.get());
  hb_set_add(gids, 0);
  for (const auto& [code, gid] : glyphs) hb_set_add(gids, gid);
  hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                       HB_TAG('G', 'D', 'E', 'F'), HB_TAG('k', 'e', 'r', 'n'),
                       HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                       HB_TAG('M', 'A', 'T', 'H'), HB_TAG('m', 'o', 'r', 'x'),
                       HB_TAG('V', 'O', 'R', 'G'), HB_TAG('v', 'h', 'e', 'a'),
                       HB_TAG('v', 'm', 't', 'x'), HB_TAG('D', 'S', 'I', 'G')}) {
    hb_set_add(drop, tag);
  }
  // Glyph ids stay as they are, except in a CID-keyed font, where codes are CIDs.
  if (!face.is_cid_keyed()) hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
  HbFace subset(hb_subset_or_fail(face.face(), input.get()));
  if (!subset) throw EngineError("Failed to embed font: cannot subset " + face.postscript_name());
  // A CID-keyed font goes in as its bare CFF table: viewers then select glyphs by CID through
  // its CID map (wrapped as OpenType, some take the CID for a glyph id).
  HbBlob blob(face.is_cid_keyed() ? hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' '))
                                  : hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  if (!data || length == 0) throw EngineError("Failed to embed font: cannot subset " + face.postscript_name());
  // The bytes belong to the blob, which is released on return, hence the copy.
  return std::string(data, length);
}

}  // namespace

std::string to_unicode_cmap(const std::map<uint32_t, std::u32string>& glyphs) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, const std::u32string*>> entries;
  for (const auto& [code, text] : glyphs) entries.emplace_back(code, &text);
  // A CMap allows at most 100 entries in one bfchar block, so 250 codes are written as blocks of
  // 100, 100 and 50.
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      out += "<" + hex4(entries[k].first) + "> <" + utf16_hex(*entries[k].second) + ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

ShownGlyph FontEmbedder::show(const std::shared_ptr<const FontFace>& face, uint32_t gid,
                             const std::u32string& text) {
  if (auto shown = show_in_existing(face, gid, text)) return *shown;
  // The lookup cannot fail, because show_in_existing() has just created the face's entry if it was
  // absent.
  auto& instances = entries_.at(face->key()).instances;
  const uint32_t code = face->code_for(gid);
  // Every existing font already gives this code another text, so a new one starts with this glyph
  // as its sole content.
  Instance added{doc_.makeIndirectObject(QPDFObjectHandle::newDictionary()), {{code, gid}}, {{code, text}}};
  instances.push_back(std::move(added));
  return {instances.back().type0.getObjGen(), code};
}

std::optional<ShownGlyph> FontEmbedder::show_in_existing(const std::shared_ptr<const FontFace>& face,
                                                         uint32_t gid, const std::u32string& text) {
  auto it = entries_.find(face->key());
  if (it == entries_.end()) it = entries_.emplace(face->key(), Entry{face, {}}).first;
  auto& instances = it->second.instances;
  // The dictionary is made indirect while empty because callers need its object id now; complete()
  // fills it in later.
  if (instances.empty()) instances.push_back({doc_.makeIndirectObject(QPDFObjectHandle::newDictionary()), {}, {}});
  const uint32_t code = face->code_for(gid);
  // The first font that fits wins. If glyph 36 is shown as "A" and then as "B", the first font
  // keeps "A" and the second text finds no place here, so show() opens another font. A later "A"
  // returns to the first.
  for (auto& instance : instances) {
    const auto found = instance.texts.find(code);
    if (found == instance.texts.end()) {
      instance.gids.emplace(code, gid);
      instance.texts.emplace(code, text);
      return ShownGlyph{instance.type0.getObjGen(), code};
    }
    if (found->second == text) return ShownGlyph{instance.type0.getObjGen(), code};
  }
  return std::nullopt;
}

void FontEmbedder::finish() {
  for (auto& [key, entry] : entries_) {
    for (size_t i = 0; i < entry.instances.size(); ++i) {
      // /Subtype is set only by complete(), so its presence marks a finished font and a repeated
      // finish() does not embed it twice.
      if (!entry.instances[i].type0.hasKey("/Subtype")) complete(*entry.face, i, entry.instances[i]);
    }
  }
}

void FontEmbedder::complete(const FontFace& face, size_t index, Instance& entry) {
  const std::string base = subset_tag(face.key(), index, entry.gids) + "+" + face.postscript_name();

  auto program = QPDFObjectHandle::newStream(&doc_, subset_bytes(face, entry.gids));
  if (face.is_cff()) {
    // /FontFile3 can hold several formats and needs a /Subtype to tell them apart; a TrueType
    // program in /FontFile2 takes none.
    program.getDict().replaceKey("/Subtype", name(face.is_cid_keyed() ? "CIDFontType0C" : "OpenType"));
  }

  // Bounds of the glyphs shown, in thousandths of the em.
  const double k = 1000.0 / face.units_per_em();
  // Starting from zero keeps the origin inside the box, and gives a box of zeros when no glyph has
  // extents.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& [code, gid] : entry.gids) {
    hb_glyph_extents_t ext{};
    if (!hb_font_get_glyph_extents(face.font(), gid, &ext)) continue;
    x0 = std::min(x0, ext.x_bearing * k);
    x1 = std::max(x1, (ext.x_bearing + ext.width) * k);
    y1 = std::max(y1, ext.y_bearing * k);
    // HarfBuzz measures height downwards from the top, so it is normally negative. With 2000 units
    // per em, k is 0.5: a y_bearing of 1400 and a height of -1500 give a top of 700 and a bottom
    // of -50.
    y0 = std::min(y0, (ext.y_bearing + ext.height) * k);
  }
  // A metric the font does not supply falls back to the bounds of the glyphs shown.
  auto metric = [&](hb_ot_metrics_tag_t tag, double fallback) {
    hb_position_t v = 0;
    return hb_ot_metrics_get_position(face.font(), tag, &v) ? std::round(v * k) : fallback;
  };
  auto bbox = QPDFObjectHandle::newArray();
  for (double v : {x0, y0, x1, y1}) bbox.appendItem(integer(static_cast<long long>(std::floor(v))));

  auto descriptor = QPDFObjectHandle::newDictionary();
  descriptor.replaceKey("/Type", name("FontDescriptor"));
  descriptor.replaceKey("/FontName", name(base));
  descriptor.replaceKey("/Flags", integer(4));  // symbolic: glyphs chosen by id, not by name
  descriptor.replaceKey("/FontBBox", bbox);
  descriptor.replaceKey("/ItalicAngle", real(hb_style_get_value(face.font(), HB_STYLE_TAG_SLANT_ANGLE)));
  descriptor.replaceKey("/Ascent", real(metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, y1)));
  descriptor.replaceKey("/Descent", real(metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, y0)));
  descriptor.replaceKey("/CapHeight", real(metric(HB_OT_METRICS_TAG_CAP_HEIGHT, y1)));
  descriptor.replaceKey("/StemV", integer(80));
  descriptor.replaceKey(face.is_cff() ? "/FontFile3" : "/FontFile2", program);

  // /W: runs of consecutive codes with their glyphs' advances.
  auto widths = QPDFObjectHandle::newArray();
  QPDFObjectHandle run;
  uint32_t next = 0;
  for (const auto& [code, gid] : entry.gids) {
    // Codes 5, 6 and 9 with advances 500, 600 and 250 become [5 [500 600] 9 [250]]. The
    // isInitialized test makes code 0 open a run too, although it equals the starting value of
    // next.
    if (run.isInitialized() && code == next) {
      run.appendItem(real(face.advance_1000(gid)));
    } else {
      widths.appendItem(integer(code));
      run = QPDFObjectHandle::newArray();
      run.appendItem(real(face.advance_1000(gid)));
      // The run is added before it is full: handles share one array, so widths appended to it
      // later appear here as well.
      widths.appendItem(run);
    }
    next = code + 1;
  }

  auto system_info = QPDFObjectHandle::newDictionary();
  system_info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
  system_info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
  system_info.replaceKey("/Supplement", integer(0));

  auto cid_font = QPDFObjectHandle::newDictionary();
  cid_font.replaceKey("/Type", name("Font"));
  cid_font.replaceKey("/Subtype", name(face.is_cff() ? "CIDFontType0" : "CIDFontType2"));
  cid_font.replaceKey("/BaseFont", name(base));
  cid_font.replaceKey("/CIDSystemInfo", system_info);
  cid_font.replaceKey("/FontDescriptor", doc_.makeIndirectObject(descriptor));
  cid_font.replaceKey("/W", widths);
  // The subset kept its glyph ids, so each CID is the glyph id itself. The key belongs to
  // CIDFontType2 alone.
  if (!face.is_cff()) cid_font.replaceKey("/CIDToGIDMap", name("Identity"));

  auto descendants = QPDFObjectHandle::newArray();
  descendants.appendItem(doc_.makeIndirectObject(cid_font));

  // This is the dictionary whose id was handed out earlier, so it must be filled in place and not
  // replaced by a new object.
  auto& t = entry.type0;
  t.replaceKey("/Type", name("Font"));
  t.replaceKey("/Subtype", name("Type0"));
  t.replaceKey("/BaseFont", name(base));
  t.replaceKey("/Encoding", name("Identity-H"));
  t.replaceKey("/DescendantFonts", descendants);
  t.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&doc_, to_unicode_cmap(entry.texts)));
}

}  // namespace pdf_engine::text
