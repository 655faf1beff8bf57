#include "pdf_engine/annotate/annotation_writer.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <map>
#include <optional>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/appearance.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/document/incremental_update.h"
#include "pdf_engine/document/page_tree.h"
#include "pdf_engine/annotate/fallback_appearance.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/own_stamps.h"
#include "pdf_engine/annotate/page_frame.h"
#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/annotate/stamp_checks.h"
#include "pdf_engine/annotate/stamp_fonts.h"
#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/error.h"

namespace pdf_engine::annotate {
namespace {

// The page's existing annotations, references kept as references. An unreadable /Annots
// counts as none.
std::vector<QPDFObjectHandle> existing_annots(QPDFObjectHandle page) {
  std::vector<QPDFObjectHandle> list;
  try {
    if (!page.isDictionary()) return list;
    auto annots = page.getKey("/Annots");  // may be an indirect array
    if (annots.isArray()) {
      for (int i = 0; i < annots.getArrayNItems(); ++i) list.push_back(annots.getArrayItem(i));
    }
  } catch (const std::exception&) {
    return {};
  }
  return list;
}

// The page's /Annots when it is an indirect array that can be written anew in place: not
// empty, and none of its annotations says it is on another page (/P). Pages may share an
// empty array (the standard lets an annotation be listed on one page only, so a shared list
// with entries is already wrong); adding to a shared one would put the stamps on every page
// that shares it.
std::optional<QPDFObjectHandle> own_indirect_annots(QPDFObjectHandle page) {
  try {
    auto annots = page.getKey("/Annots");
    if (!annots.isIndirect() || !annots.isArray() || annots.getArrayNItems() == 0) return std::nullopt;
    for (auto a : annots.getArrayAsVector()) {
      if (!a.isDictionary()) continue;
      auto p = a.getKey("/P");
      if (p.isIndirect() && p.getObjGen() != page.getObjGen()) return std::nullopt;
    }
    return annots;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The annotation of one stamp on a page shown as `frame`, made in `doc`.
QPDFObjectHandle make_annotation(QPDF& doc, const model::SaveStamp& stamp, const PageFrame& frame,
                                 Notices& notices, StampFonts& fonts) {
  const QPDFObjGen form_og =
      (stamp.elements && !stamp.elements->empty())
          ? build_element_appearance_stream(stamp, *stamp.elements, doc, &notices, &fonts)
          : build_fallback_appearance(stamp, doc, &notices, &fonts);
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
  annot.replaceKey(kOwnStampKey, own_stamp_value(stamp));
  return doc.makeIndirectObject(annot);
}

// What a save does to one page: its new /Annots entries (existing ones as they were), whether
// that list changed, and the existing annotations to be written anew (old reference, new
// annotation), which keep their place in the list.
struct PageAnnots {
  std::vector<QPDFObjectHandle> items;
  bool changed = false;
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> replaced;
};

// Plans the /Annots of page `index` for its stamps; `make` builds the annotation of a stamp.
// A stamp that names an annotation of ours on this page (read back, then moved or refilled)
// takes that annotation's place; any other stamp equal to one of ours keeps it; the rest are
// added.
PageAnnots plan_page(QPDFObjectHandle page, uint64_t index,
                     const std::vector<const model::SaveStamp*>& stamps, OwnStamps own,
                     const std::function<QPDFObjectHandle(const model::SaveStamp&)>& make) {
  const auto existing = existing_annots(page);
  std::vector<std::optional<model::SaveStamp>> written(existing.size());
  for (size_t i = 0; i < existing.size(); ++i) written[i] = own_stamp(existing[i], index);
  std::vector<bool> matched(existing.size(), false);
  std::vector<const model::SaveStamp*> replacing(existing.size(), nullptr);

  std::vector<model::SaveStamp> here;
  here.reserve(stamps.size());
  for (const auto* s : stamps) {
    here.push_back(*s);
    here.back().page_index = index;
  }
  std::vector<bool> placed(stamps.size(), false);
  // First the stamps that name their annotation, so a stamp equal to it cannot take it.
  for (size_t k = 0; k < here.size(); ++k) {
    if (!here[k].annotation) continue;
    for (size_t i = 0; i < existing.size(); ++i) {
      if (matched[i] || !written[i] || !written[i]->annotation ||
          *written[i]->annotation != *here[k].annotation) {
        continue;
      }
      matched[i] = placed[k] = true;
      if (!same_stamp(*written[i], here[k])) replacing[i] = stamps[k];
      break;
    }
  }
  for (size_t k = 0; k < here.size(); ++k) {
    for (size_t i = 0; i < existing.size() && !placed[k]; ++i) {
      if (!matched[i] && written[i] && same_stamp(*written[i], here[k])) matched[i] = placed[k] = true;
    }
  }

  PageAnnots plan;
  for (size_t i = 0; i < existing.size(); ++i) {
    if (own == OwnStamps::Replace && written[i] && !matched[i]) {
      plan.changed = true;  // a stamp of ours the caller no longer has
      continue;
    }
    plan.items.push_back(existing[i]);
    if (replacing[i]) plan.replaced.emplace_back(existing[i], make(*replacing[i]));
  }
  for (size_t k = 0; k < stamps.size(); ++k) {
    if (placed[k]) continue;
    plan.items.push_back(make(*stamps[k]));
    plan.changed = true;
  }
  return plan;
}

// Says that stamp `number` (counted from 1 in the input) was not added.
std::string skipped_text(std::size_t number, const model::SaveStamp& s, std::size_t page_count) {
  // Page numbers count from 1 here, as the user counts them (the largest index has no 64-bit
  // successor).
  const std::string page = s.page_index == UINT64_MAX ? "18446744073709551616"
                                                       : std::to_string(s.page_index + 1);
  return "Stamp " + std::to_string(number) + " (\"" + s.template_name + "\") was not added: page " +
         page + " does not exist (the document has " + std::to_string(page_count) +
         (page_count == 1 ? " page)" : " pages)");
}

// Plans every page that has stamps (with Replace, every page) and hands each changed page to
// `apply`. New objects are made in `objects`.
void plan_pages(QPDF& doc, QPDF& objects, const std::vector<model::SaveStamp>& stamps, OwnStamps own,
                const OwnPages& own_pages, Notices& notices,
                const std::function<void(QPDFObjectHandle page, PageAnnots plan)>& apply) {
  // Page index -> its stamps in input order; walked in page order.
  std::map<uint64_t, std::vector<const model::SaveStamp*>> by_page;
  for (const auto& s : stamps) by_page[s.page_index].push_back(&s);

  // Only the pages that get stamps are read (with Replace also those that may hold ours).
  document::PageTree tree(doc);
  if (own == OwnStamps::Replace && own_pages) {
    for (uint64_t i : *own_pages) by_page[i];  // stamps or not
  } else if (own == OwnStamps::Replace) {
    for (uint64_t i = 0; i < tree.all().size(); ++i) by_page[i];  // every page, stamps or not
  }

  StampFonts fonts(objects);  // shared by every stamp: each face embedded once
  for (const auto& [index, page_stamps] : by_page) {
    std::optional<QPDFObjectHandle> found;
    try {
      found = tree.page(index);
    } catch (const EngineError&) {
      throw;
    } catch (const std::exception& e) {
      throw EngineError(std::string("Failed to get page: ") + e.what());
    }
    if (!found) {
      // No such page: the stamp is skipped, and said so.
      const uint64_t page_count = tree.count();
      for (const auto* s : page_stamps) {
        const std::size_t number = static_cast<std::size_t>(s - stamps.data()) + 1;
        notices.push_back({Notice::Kind::StampSkipped, skipped_text(number, *s, page_count)});
      }
      continue;
    }
    QPDFObjectHandle page = *found;
    PageFrame frame;
    try {
      frame = page_frame(page);
    } catch (const std::exception&) {
      frame = PageFrame{};
    }
    auto plan = plan_page(page, index, page_stamps, own, [&](const model::SaveStamp& s) {
      return make_annotation(objects, s, frame, notices, fonts);
    });
    if (!plan.changed && plan.replaced.empty()) continue;
    try {
      if (page.isDictionary()) apply(page, std::move(plan));
    } catch (const EngineError&) {
      throw;
    } catch (const std::exception& e) {
      throw EngineError(std::string("Failed to get page: ") + e.what());
    }
  }
  fonts.finish();
}

// The stamps added to the document in memory, to be written whole.
Notices add_in_memory(QPDF& doc, const std::vector<model::SaveStamp>& stamps, OwnStamps own,
                      const OwnPages& own_pages) {
  Notices notices;
  plan_pages(doc, doc, stamps, own, own_pages, notices, [](QPDFObjectHandle page, PageAnnots plan) {
    for (auto& item : plan.items) {
      for (const auto& [old, fresh] : plan.replaced) {
        if (item.isIndirect() && item.getObjGen() == old.getObjGen()) item = fresh;
      }
    }
    page.replaceKey("/Annots", QPDFObjectHandle::newArray(plan.items));
  });
  return notices;
}

}  // namespace

Notices add_annotations(QPDF& doc, const std::vector<model::SaveStamp>& stamps, OwnStamps own,
                        const OwnPages& own_pages) {
  check_stamps(stamps);
  if (stamps.empty() && own == OwnStamps::Keep) return {};
  return add_in_memory(doc, stamps, own, own_pages);
}

Notices write_annotations(const std::filesystem::path& source, const std::filesystem::path& target,
                          const std::vector<model::SaveStamp>& stamps, OwnStamps own,
                          const std::optional<std::string>& password, const OwnPages& own_pages) {
  auto doc = document::load_document(source, password);
  check_stamps(stamps);
  std::optional<std::string> obstacle = document::update_obstacle(*doc, source);
  if (!obstacle) {
    document::IncrementalUpdate update(*doc, source);
    Notices notices;
    plan_pages(*doc, update.objects(), stamps, own, own_pages, notices,
               [&update](QPDFObjectHandle page, PageAnnots plan) {
                 // A replaced annotation keeps its number: the list changes only when
                 // entries come or go.
                 for (const auto& [old, fresh] : plan.replaced) update.replace_object(old, fresh);
                 if (!plan.changed) return;
                 // An array held by reference stays so: the array object is written anew.
                 if (auto annots = own_indirect_annots(page)) {
                   update.replace_array(*annots, std::move(plan.items));
                 } else {
                   update.set_array(page, "/Annots", std::move(plan.items));
                 }
               });
    // Reading the pages may have shown damage that qpdf repaired on the way.
    obstacle = document::update_obstacle(*doc, source);
    if (!obstacle) {
      update.write(target, "Failed to save PDF: ");
      return notices;
    }
    doc = document::load_document(source, password);
  }
  // The whole file is written: every page must have been read.
  document::check_all_pages(*doc);
  Notices notices = add_in_memory(*doc, stamps, own, own_pages);
  notices.insert(notices.begin(),
                 Notice{Notice::Kind::Info, "Saved as a rewritten file, not as an update, because " +
                                                *obstacle + "; digital signatures in it are no longer valid"});
  document::prepare_for_save(*doc);
  document::save_document(*doc, target, "Failed to save PDF: ");
  return notices;
}

}  // namespace pdf_engine::annotate
