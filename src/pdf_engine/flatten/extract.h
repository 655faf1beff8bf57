// Collecting the stamp annotations of a page that can be flattened.
#pragma once

#include <array>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace pdf_engine::flatten {

// One stamp annotation that flattening will draw into its page. Collected before the page
// changes; the handles point into the document.
struct FlattenedAnnotation {
  QPDFObjectHandle annotation;          // the annotation dictionary (an indirect object)
  std::array<double, 4> annot_rect{};   // /Rect normalised: left, bottom, right, top
  QPDFObjectHandle form;                // /AP /N: a stream whose content decodes
  std::array<double, 4> form_bbox{};    // the form's /BBox as given
  std::array<double, 6> form_matrix{1, 0, 0, 1, 0, 0};  // the form's /Matrix, identity if absent
};

// The stamp annotations of `page` that have a usable appearance, in /Annots order. Never
// throws: whatever cannot be read is skipped, and a skipped annotation stays on the page.
// Taken: references in /Annots (the array held in the page or through a reference) to
// dictionaries with /Subtype /Stamp, neither Hidden nor NoView in /F, with a /Rect of four
// numbers spanning a non-empty area, and /AP /N a stream with a /BBox of four numbers (and
// /Matrix, when present, of six) whose content decodes through its filters. An annotation
// listed twice is taken once.
std::vector<FlattenedAnnotation> extract_stamp_annotations(QPDF& doc, QPDFObjectHandle page);

// A number as PDF gives it: a real (read at single precision, widened), an integer, or a
// reference to either, followed once. Anything else, and a reference that leads nowhere,
// gives 0. `doc` is the document `obj` belongs to; handles resolve through it.
double resolve_number(QPDF& doc, QPDFObjectHandle obj);

}  // namespace pdf_engine::flatten
