#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/annotate/document_io.h"
#include "pdf_engine/flatten/flatten.h"

namespace pdf_engine::flatten {

void flatten_and_save(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::vector<model::SaveStamp>& stamps) {
  auto doc = annotate::load_document(source);
  annotate::add_annotations(*doc, stamps);
  flatten_doc(*doc);
  annotate::prepare_for_save(*doc);
  annotate::save_document(*doc, target, "Failed to save flattened PDF: ");
}

}  // namespace pdf_engine::flatten
