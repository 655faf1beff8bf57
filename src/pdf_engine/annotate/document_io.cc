#include "pdf_engine/annotate/document_io.h"

#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace pdf_engine::annotate {

std::unique_ptr<QPDF> load_document(const std::filesystem::path& source) {
  auto doc = std::make_unique<QPDF>();
  // Recovered damage is not the user's business; what cannot be recovered throws.
  doc->setSuppressWarnings(true);
  try {
    doc->processFile(source.c_str());
    // Reading the page tree now makes a broken one fail here, as a load error, rather than
    // half way through the work.
    doc->getAllPages();
  } catch (const std::exception& e) {
    throw EngineError(std::string("Failed to load PDF: ") + e.what());
  }
  return doc;
}

void save_document(QPDF& doc, const std::filesystem::path& target, const std::string& error_prefix) {
  try {
    util::replace_file_atomic(target, [&doc](const std::filesystem::path& temp) {
      QPDFWriter w(doc, temp.c_str());
      // A classic cross-reference table: no cross-reference or object streams.
      w.setObjectStreamMode(qpdf_o_disable);
      // Existing streams are copied as they are (a stream we could not decode stays intact);
      // streams without a filter, such as the new appearances and images, are compressed.
      w.setDecodeLevel(qpdf_dl_none);
      w.setCompressStreams(true);
      // The same input gives the same bytes. An encrypted document keeps its encryption (it
      // opened without a password, so it stays readable) and with it its first /ID entry,
      // which its key depends on; its second entry cannot be deterministic.
      if (!doc.isEncrypted()) w.setDeterministicID(true);
      w.write();
    });
  } catch (const std::exception& e) {
    throw EngineError(error_prefix + e.what());
  }
}

}  // namespace pdf_engine::annotate
