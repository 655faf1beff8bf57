// The appearance form of a stamp drawn from its elements.
#pragma once

#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "pdf_engine/model/stamp.h"
#include "pdf_engine/notices.h"

class QPDF;

namespace pdf_engine::annotate {
class StampFonts;
}

namespace pdf_engine::annotate {

// Builds the form XObject that draws `elements` (back to front) in the stamp's box and adds it
// to `doc`; returns its object (generation 0). Never fails: what cannot be drawn is left out.
//
// Form space is the stamp box, origin bottom-left, y upward; an element point (x, y) becomes
// (x, H − y). Elements are not scaled; the /BBox clips. The stream is
//   q, the stamp's rotation about (W/2, H/2), each element in its own q … Q, Q
// and the form dictionary holds /Type /XObject, /Subtype /Form, /BBox (stamp_bbox: the box,
// or for a turned stamp the turned box's bounds), /Resources (/Font always, with F1 at least;
// /XObject with images and /ExtGState with graphics states only when there are some). No
// /Matrix: the caller adds one when the page is turned.
//
// Element drawing:
//   rect     re, or a rounded path (radius capped at half the shorter side), turned about its
//            top-left corner;
//   ellipse  four Bézier curves (constant 0.5522847498), turned about its centre;
//   line     "r g b RG" (none: black), width, m l S; a stroke that is given, not empty and not
//            a colour leaves the line out; turned about the box's top-left corner (0, H);
//   path     svg path, turned about (0, H);
//   text     one line, placeholders filled, baseline 0.72 × size below y, aligned by its
//            width, turned about (x, H − y). Text whose every character has a WinAnsi code,
//            in a standard font name, is shown in that standard font with /Encoding
//            /WinAnsiEncoding and measured with its metrics; any other text (and Poppins) is
//            shaped and shown in embedded fonts (shaped_text.h), measured by its shaped
//            advances, a character no installed font has drawn as a box and reported;
//   image    PNG or JPEG from a base64 data URL, 8-bit RGB with its alpha as an 8-bit
//            /DeviceGray /SMask, both /Interpolate true (smoothed when enlarged, as on
//            screen), stretched to w × h, turned about its top-left corner; a
//            source that is no such picture, or one over 50 megapixels, is left out whole.
// Colour and width operators come before a path, and a path without fill or stroke ends in
// "n". `opacity` adds an ExtGState (GS1, GS2, …) right after the element's q.
//
// Objects are added as they are needed: for a text element its graphics state, then its font
// (one per resource name); for an image its image (then its soft mask), then its graphics
// state; then F1 when no text used it; the form last. Embedded fonts are shared through
// `fonts` and written by its finish(); without one, the stamp's own are written before the form.
QPDFObjGen build_element_appearance_stream(const model::SaveStamp& stamp,
                                           const std::vector<model::StampElement>& elements,
                                           QPDF& doc, Notices* notices = nullptr,
                                           StampFonts* fonts = nullptr);

}  // namespace pdf_engine::annotate
