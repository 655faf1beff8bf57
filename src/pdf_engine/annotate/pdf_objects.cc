/*
 * Builds the PDF objects behind a stamp's appearance. Fonts, graphics states and forms are added
 * to the document as indirect objects and handed back by number or by resource name. A ResourceMap
 * gathers the numbers, and resource_dict turns it into a dictionary that add_form can take as
 * resources.
 */
#include "pdf_engine/annotate/pdf_objects.h"

#include <array>
#include <charconv>
#include <cmath>

#include <qpdf/QPDF.hh>

namespace pdf_engine::annotate {

QPDFObjectHandle single_real(double value) {
  float f = static_cast<float>(value);
  if (!std::isfinite(f)) f = 0;  // callers refuse non-finite input; keep the file valid anyway
  std::array<char, 64> out;
  // Formatting the float rather than the double keeps 0.1 as "0.1". Even tiny floats with dozens
  // of leading zeros fit in 64 characters.
  auto res = std::to_chars(out.data(), out.data() + out.size(), f, std::chars_format::fixed);
  return QPDFObjectHandle::newReal(std::string(out.data(), res.ptr));
}

QPDFObjectHandle box_array(double x0, double y0, double x1, double y1) {
  auto a = QPDFObjectHandle::newArray();
  for (double v : {x0, y0, x1, y1}) a.appendItem(single_real(v));
  return a;
}

std::string add_ext_g_state(QPDF& doc, ResourceMap& states, uint32_t& counter, double opacity) {
  // Counting up first makes a counter of 0 give "GS1". Calls that share a map must share the
  // counter, or a repeated name would replace an earlier entry.
  ++counter;
  std::string name = "GS" + std::to_string(counter);
  auto gs = QPDFObjectHandle::newDictionary();
  gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
  gs.replaceKey("/ca", single_real(opacity));
  gs.replaceKey("/CA", single_real(opacity));
  states[name] = doc.makeIndirectObject(gs).getObjGen();
  return name;
}

QPDFObjGen add_font(QPDF& doc, const std::string& base_font) {
  auto font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + base_font));
  font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  return doc.makeIndirectObject(font).getObjGen();
}

QPDFObjGen add_form(QPDF& doc, const std::string& content, QPDFObjectHandle bbox,
                    QPDFObjectHandle resources) {
  // newStream already makes the stream an indirect object of the document, and the dictionary
  // handle edits it in place.
  auto form = QPDFObjectHandle::newStream(&doc, content);
  auto dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", bbox);
  dict.replaceKey("/Resources", resources);
  return form.getObjGen();
}

QPDFObjectHandle resource_dict(QPDF& doc, const ResourceMap& map) {
  auto d = QPDFObjectHandle::newDictionary();
  for (const auto& [name, og] : map) d.replaceKey("/" + name, doc.getObject(og));
  return d;
}

}  // namespace pdf_engine::annotate
