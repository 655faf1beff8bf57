#include "pdf_engine/flatten/extract.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>

#include <qpdf/Pl_Discard.hh>
#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>

namespace pdf_engine::flatten {
namespace {

std::optional<double> number(QPDF& doc, QPDFObjectHandle obj) {
  if (!obj.isInteger() && !obj.isReal()) return std::nullopt;
  double value = resolve_number(doc, obj);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Exactly N numbers, or nothing.
template <std::size_t N>
std::optional<std::array<double, N>> numbers(QPDF& doc, QPDFObjectHandle array) {
  if (!array.isArray() || array.getArrayNItems() != static_cast<int>(N)) return std::nullopt;
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto value = number(doc, array.getArrayItem(static_cast<int>(i)));
    if (!value) return std::nullopt;
    out[i] = *value;
  }
  return out;
}

// Whether the stream's content decodes through all its filters without error. Content that
// is only partly readable must never reach a page. qpdf reports some damage (a deflated stream
// cut short) only as a warning on the document, so a new warning counts as failure too.
bool decodes(QPDF& doc, QPDFObjectHandle stream) {
  Pl_Discard discard;
  bool filtered = false;
  std::size_t warnings = doc.numWarnings();
  bool ok = stream.pipeStreamData(&discard, &filtered, 0, qpdf_dl_specialized,
                                  /*suppress_warnings=*/true, /*will_retry=*/false);
  return ok && filtered && doc.numWarnings() == warnings;
}

std::optional<FlattenedAnnotation> collect(QPDF& doc, QPDFObjectHandle ref) {
  if (!ref.isIndirect()) return std::nullopt;
  QPDFObjectHandle annot = ref;
  if (!annot.isDictionary()) return std::nullopt;
  // Checked as a name first: the helper's getSubtype() warns on the document for anything else.
  QPDFObjectHandle subtype = annot.getKey("/Subtype");
  if (!subtype.isName() || subtype.getName() != "/Stamp") return std::nullopt;
  QPDFAnnotationObjectHelper helper(annot);
  // Kept off the screen: Hidden or NoView.
  if ((helper.getFlags() & (an_hidden | an_no_view)) != 0) return std::nullopt;

  auto rect = numbers<4>(doc, annot.getKey("/Rect"));
  if (!rect) return std::nullopt;

  QPDFObjectHandle ap = annot.getKey("/AP");
  if (!ap.isDictionary()) return std::nullopt;
  QPDFObjectHandle form = ap.getKey("/N");
  if (!form.isStream()) return std::nullopt;
  QPDFObjectHandle form_dict = form.getDict();
  QPDFObjectHandle form_type = form_dict.getKey("/Subtype");
  if (!form_type.isNull() && !(form_type.isName() && form_type.getName() == "/Form")) {
    return std::nullopt;
  }
  auto bbox = numbers<4>(doc, form_dict.getKey("/BBox"));
  if (!bbox) return std::nullopt;
  std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
  if (form_dict.hasKey("/Matrix") && !form_dict.getKey("/Matrix").isNull()) {
    auto given = numbers<6>(doc, form_dict.getKey("/Matrix"));
    if (!given) return std::nullopt;
    matrix = *given;
  }
  if (!decodes(doc, form)) return std::nullopt;

  FlattenedAnnotation out;
  out.annotation = annot;
  auto [x0, y0, x1, y1] = *rect;
  out.annot_rect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  out.form = form;
  out.form_bbox = *bbox;
  out.form_matrix = matrix;
  return out;
}

}  // namespace

double resolve_number(QPDF& /*doc*/, QPDFObjectHandle obj) {
  // qpdf follows a reference on first use; a reference that leads nowhere reads as null.
  try {
    if (obj.isInteger()) return static_cast<double>(obj.getIntValue());
    if (obj.isReal()) return static_cast<double>(static_cast<float>(obj.getNumericValue()));
  } catch (const std::exception&) {
  }
  return 0;
}

std::vector<FlattenedAnnotation> extract_stamp_annotations(QPDF& doc, QPDFObjectHandle page) {
  std::vector<FlattenedAnnotation> out;
  std::vector<QPDFObjectHandle> annots;
  try {
    if (!page.isDictionary()) return out;
    QPDFObjectHandle list = page.getKey("/Annots");
    if (!list.isArray()) return out;
    annots = list.getArrayAsVector();
  } catch (const std::exception&) {
    return out;
  }
  std::set<QPDFObjGen> seen;
  for (auto& ref : annots) {
    try {
      if (ref.isIndirect() && !seen.insert(ref.getObjGen()).second) continue;
      if (auto annotation = collect(doc, ref)) out.push_back(std::move(*annotation));
    } catch (const std::exception&) {
      // An annotation that cannot be read stays as it is.
    }
  }
  return out;
}

}  // namespace pdf_engine::flatten
