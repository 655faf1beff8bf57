#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/flatten/flatten.h"

namespace pdf_engine::flatten {

Notices flatten_and_save(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::vector<model::SaveStamp>& stamps) {
  auto doc = document::load_document(source);
  Notices notices = annotate::add_annotations(*doc, stamps);
  flatten_doc(*doc);
  document::prepare_for_save(*doc);
  document::save_document(*doc, target, "Failed to save flattened PDF: ");
  return notices;
}

}  // namespace pdf_engine::flatten
