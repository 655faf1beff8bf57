#include <exception>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>

#include "pdf_engine/error.h"
#include "pdf_engine/flatten/contents.h"
#include "pdf_engine/flatten/extract.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/flatten/placement.h"
#include "pdf_engine/flatten/resources.h"

namespace pdf_engine::flatten {
namespace {

// Draws the page's stamps after its old content and takes them off /Annots. The old content
// streams stay as they are, by reference, between a new "q" and a new "Q"; each appearance
// form is drawn as an XObject of its own under a name the page's XObjects do not use, so its
// resources never meet the page's or another stamp's.
void rewrite_page(QPDF& doc, QPDFObjectHandle page, const std::vector<FlattenedAnnotation>& stamps,
                  FreshNames& names) {
  std::string drawing = "\nQ\n";
  ResourcePairs pairs;
  std::set<QPDFObjGen> flattened;
  QPDFObjectHandle resources;
  for (const auto& stamp : stamps) {
    auto placement = placement_matrix(stamp.form_bbox, stamp.form_matrix, stamp.annot_rect);
    if (!placement) continue;  // nothing to see: the annotation stays as it is
    if (!resources.isInitialized()) resources = page_resources_for_change(page);
    std::string name = names.next(resources, "/XObject");
    drawing += placement_operators(*placement, std::string_view(name).substr(1));
    pairs.emplace_back(name, stamp.form);
    flattened.insert(stamp.annotation.getObjGen());
  }
  if (pairs.empty()) return;

  for (auto [name, form] : pairs) {
    // Do needs a form XObject; appearance streams may leave the subtype out.
    QPDFObjectHandle dict = form.getDict();
    if (!dict.hasKey("/Subtype")) dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  }
  inject_into_sub_dict(resources, "/XObject", pairs);

  std::vector<QPDFObjectHandle> contents;
  contents.push_back(QPDFObjectHandle::newStream(&doc, "q\n"));
  for (auto& stream : page_content_streams(page)) contents.push_back(stream);
  contents.push_back(QPDFObjectHandle::newStream(&doc, drawing));
  page.replaceKey("/Contents", QPDFObjectHandle::newArray(contents));

  std::vector<QPDFObjectHandle> kept;
  for (auto& annot : page.getKey("/Annots").getArrayAsVector()) {
    if (!annot.isIndirect() || flattened.count(annot.getObjGen()) == 0) kept.push_back(annot);
  }
  if (kept.empty()) {
    page.removeKey("/Annots");
  } else {
    page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
  }
}

}  // namespace

void flatten_doc(QPDF& doc) {
  std::vector<QPDFObjectHandle> pages;
  try {
    pages = doc.getAllPages();
  } catch (const std::exception& e) {
    throw EngineError(std::string("Failed to get page dict: ") + e.what());
  }
  FreshNames names("VmStamp");
  for (auto& page : pages) {
    auto stamps = extract_stamp_annotations(doc, page);
    if (stamps.empty()) continue;
    try {
      rewrite_page(doc, page, stamps, names);
    } catch (const EngineError&) {
      throw;
    } catch (const std::exception& e) {
      throw EngineError(std::string("Failed to get page: ") + e.what());
    }
  }
}

}  // namespace pdf_engine::flatten
