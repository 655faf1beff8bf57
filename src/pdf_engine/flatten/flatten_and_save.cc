/*
 * Takes one in-memory document from loading to saving; `target` is passed only to the last step.
 */
#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/document/page_tree.h"
#include "pdf_engine/flatten/flatten.h"

namespace pdf_engine::flatten {

Notices flatten_and_save(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::vector<model::SaveStamp>& stamps, annotate::OwnStamps own,
                      const std::optional<std::string>& password) {
  auto doc = document::load_document(source, password);
  document::check_all_pages(*doc);  // every page is written
  Notices notices = annotate::add_annotations(*doc, stamps, own);
  // Must follow add_annotations: the stamps just added are then drawn into their pages along with
  // those already in the document.
  flatten_doc(*doc);
  document::prepare_for_save(*doc);
  document::save_document(*doc, target, "Failed to save flattened PDF: ");
  return notices;
}

}  // namespace pdf_engine::flatten
