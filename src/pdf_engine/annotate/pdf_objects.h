// Small builders of PDF objects shared by the appearance builders and the annotation writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace pdf_engine::annotate {

// A real number stored with single precision: `value` rounded to float and written as the
// shortest fixed-notation text that reads back as that float (100 -> "100", 0.5 -> "0.5").
QPDFObjectHandle single_real(double value);

// An array of four single-precision reals, for /Rect and /BBox.
QPDFObjectHandle box_array(double x0, double y0, double x1, double y1);

// Resource name -> object number, as the appearance builders collect them. Ordered so that a
// resource dictionary built from it is the same on every run.
using ResourceMap = std::map<std::string, QPDFObjGen>;

// Adds an /ExtGState dictionary (/Type /ExtGState, /ca and /CA set to `opacity` as single
// precision, unchanged: no clamping) as a new indirect object, increments `counter`, records
// "GS<counter>" -> the object in `states` and returns that name. Every call makes a new object.
std::string add_ext_g_state(QPDF& doc, ResourceMap& states, uint32_t& counter, double opacity);

// Adds a standard Type 1 font dictionary (/Type /Font, /Subtype /Type1, /BaseFont, /Encoding
// /WinAnsiEncoding) as a new indirect object and returns it. Shown text is WinAnsi
// (text_encoding.h), so accented Latin text prints as typed.
QPDFObjGen add_font(QPDF& doc, const std::string& base_font);

// A form XObject stream (/Type /XObject, /Subtype /Form, /BBox, /Resources) holding `content`
// unfiltered, added as a new indirect object.
QPDFObjGen add_form(QPDF& doc, const std::string& content, QPDFObjectHandle bbox,
                    QPDFObjectHandle resources);

// A dictionary holding name -> indirect reference for every entry of `map`.
QPDFObjectHandle resource_dict(QPDF& doc, const ResourceMap& map);

}  // namespace pdf_engine::annotate
