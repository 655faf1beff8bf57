/*
 * Answers, from a single load of the document, what a later save would meet: stamps to show again,
 * a certification that forbids adding more, a forced rewrite and existing signatures.
 */
#include "pdf_engine/annotate/save_outlook.h"

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/own_stamps.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/document/incremental_update.h"
#include "pdf_engine/signature/certification.h"
#include "pdf_engine/signature/signature.h"

namespace pdf_engine::annotate {

SaveOutlook save_outlook(const std::filesystem::path& path, const std::optional<std::string>& password) {
  auto doc = document::load_document(path, password);
  SaveOutlook out;
  out.stamps = read_own_stamps(*doc);
  out.stamps_break_certification =
      signature::certification_forbids_annotations(signature::certification_level(*doc));
  // Only the presence of an obstacle counts here; its content is dropped.
  out.save_rewrites_file = document::update_obstacle(*doc, path).has_value();
  out.has_digital_signatures = signature::has_digital_signatures(*doc);
  return out;
}

}  // namespace pdf_engine::annotate
