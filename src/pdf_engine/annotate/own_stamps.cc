/*
 * Writes a stamp into its annotation as JSON and reads such stamps back. The reference to the
 * annotation is left out on writing, and on reading both it and the page index come from where the
 * annotation was found. Document reading goes page by page through own_stamp, which turns failures
 * into "no stamp".
 */
#include "pdf_engine/annotate/own_stamps.h"

#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_engine/document/document_io.h"
#include "pdf_engine/model/json.h"

namespace pdf_engine::annotate {

QPDFObjectHandle own_stamp_value(const model::SaveStamp& stamp) {
  model::SaveStamp written = stamp;
  written.annotation.reset();
  return QPDFObjectHandle::newString(model::to_json(written));
}

std::string annotation_ref(QPDFObjGen og) {
  return std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R";
}

bool same_stamp(const model::SaveStamp& a, const model::SaveStamp& b) {
  // Works on copies, because the references must be cleared before comparing and the arguments
  // stay untouched.
  model::SaveStamp x = a, y = b;
  x.annotation.reset();
  y.annotation.reset();
  return x == y;
}

std::optional<model::SaveStamp> own_stamp(QPDFObjectHandle annotation, uint64_t page_index) {
  try {
    if (!annotation.isDictionary()) return std::nullopt;
    auto value = annotation.getKey(kOwnStampKey);
    if (!value.isString()) return std::nullopt;
    auto stamp = model::save_stamp_from_json(value.getStringValue());
    // Replaces the index stored in the JSON, which is out of date once pages have been moved.
    stamp.page_index = page_index;
    stamp.annotation.reset();
    // A direct annotation has no object number to name, so its reference stays empty.
    if (annotation.isIndirect()) stamp.annotation = annotation_ref(annotation.getObjGen());
    return stamp;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<model::SaveStamp> read_own_stamps(const std::filesystem::path& path) {
  auto doc = document::load_document(path);
  return read_own_stamps(*doc);
}

std::vector<model::SaveStamp> read_own_stamps(QPDF& doc) {
  std::vector<model::SaveStamp> out;
  std::vector<QPDFPageObjectHelper> pages;
  try {
    pages = QPDFPageDocumentHelper(doc).getAllPages();
  } catch (const std::exception&) {
    return out;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    // The try sits inside the loop, so a bad page keeps the stamps already found and later pages
    // are still read.
    try {
      for (QPDFAnnotationObjectHelper& annot : pages[i].getAnnotations()) {
        if (auto s = own_stamp(annot.getObjectHandle(), i)) out.push_back(std::move(*s));
      }
    } catch (const std::exception&) {
      // an unreadable /Annots holds none of ours
    }
  }
  return out;
}

}  // namespace pdf_engine::annotate
