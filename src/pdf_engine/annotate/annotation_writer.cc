#include "pdf_engine/annotate/annotation_writer.h"

#include <exception>
#include <map>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/appearance.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/annotate/fallback_appearance.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/page_frame.h"
#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/annotate/stamp_checks.h"
#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/error.h"

namespace pdf_engine::annotate {
namespace {

// The page's existing annotations, references kept as references. An unreadable /Annots
// counts as none.
QPDFObjectHandle existing_annots(QPDFObjectHandle page) {
  auto list = QPDFObjectHandle::newArray();
  try {
    if (!page.isDictionary()) return list;
    auto annots = page.getKey("/Annots");  // may be an indirect array
    if (annots.isArray()) {
      for (int i = 0; i < annots.getArrayNItems(); ++i) list.appendItem(annots.getArrayItem(i));
    }
  } catch (const std::exception&) {
    return QPDFObjectHandle::newArray();
  }
  return list;
}

// The annotation of one stamp on a page shown as `frame`.
QPDFObjectHandle make_annotation(QPDF& doc, const model::SaveStamp& stamp, const PageFrame& frame,
                                 Notices& notices) {
  const QPDFObjGen form_og = (stamp.elements && !stamp.elements->empty())
                                 ? build_element_appearance_stream(stamp, *stamp.elements, doc, &notices)
                                 : build_fallback_appearance(stamp, doc);
  auto form = doc.getObject(form_og);
  if (auto m = form_matrix(frame)) {
    auto matrix = QPDFObjectHandle::newArray();
    for (double v : *m) matrix.appendItem(QPDFObjectHandle::newInteger(static_cast<long long>(v)));
    form.getDict().replaceKey("/Matrix", matrix);
  }

  // The form's box placed at (x, y) in the displayed page, then taken into user space.
  const Box bb = stamp_bbox(stamp.width, stamp.height, stamp.rotation);
  const Box rect = displayed_to_user(
      frame, {stamp.x + bb.x0, stamp.y + bb.y0, stamp.x + bb.x1, stamp.y + bb.y1});

  auto ap = QPDFObjectHandle::newDictionary();
  ap.replaceKey("/N", form);
  auto annot = QPDFObjectHandle::newDictionary();
  annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Stamp"));
  annot.replaceKey("/Rect", box_array(rect.x0, rect.y0, rect.x1, rect.y1));
  annot.replaceKey("/Contents",
                   QPDFObjectHandle::newString(pdf_text_string_bytes(stamp.template_name)));
  annot.replaceKey("/AP", ap);
  annot.replaceKey("/F", QPDFObjectHandle::newInteger(4));  // print
  return doc.makeIndirectObject(annot);
}

}  // namespace

Notices add_annotations(QPDF& doc, const std::vector<model::SaveStamp>& stamps) {
  check_stamps(stamps);
  Notices notices;
  if (stamps.empty()) return notices;

  // Page index -> its stamps in input order; walked in page order.
  std::map<uint64_t, std::vector<const model::SaveStamp*>> by_page;
  for (const auto& s : stamps) by_page[s.page_index].push_back(&s);

  std::vector<QPDFObjectHandle> pages;
  try {
    pages = doc.getAllPages();
  } catch (const std::exception& e) {
    throw EngineError(std::string("Failed to get page: ") + e.what());
  }

  for (const auto& [index, page_stamps] : by_page) {
    if (index >= pages.size()) continue;  // no such page: ignored
    QPDFObjectHandle page = pages[index];
    auto annots = existing_annots(page);
    PageFrame frame;
    try {
      frame = page_frame(page);
    } catch (const std::exception&) {
      frame = PageFrame{};
    }
    for (const auto* s : page_stamps) annots.appendItem(make_annotation(doc, *s, frame, notices));
    try {
      if (page.isDictionary()) page.replaceKey("/Annots", annots);
    } catch (const std::exception& e) {
      throw EngineError(std::string("Failed to get page: ") + e.what());
    }
  }
  return notices;
}

Notices write_annotations(const std::filesystem::path& source, const std::filesystem::path& target,
                          const std::vector<model::SaveStamp>& stamps) {
  auto doc = document::load_document(source);
  Notices notices = add_annotations(*doc, stamps);
  document::prepare_for_save(*doc);
  document::save_document(*doc, target, "Failed to save PDF: ");
  return notices;
}

}  // namespace pdf_engine::annotate
