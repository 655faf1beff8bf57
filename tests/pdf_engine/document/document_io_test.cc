// Preparing a loaded document for the write.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <qpdf/QPDF.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/document/document_io.h"

namespace pdf_engine::document {
namespace {

TEST(PrepareForSave, DropsCrossReferenceStreamEntriesFromTheTrailer) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  auto doc = load_document(dir / "in.pdf");
  auto trailer = doc->getTrailer();
  for (const char* k : {"/Prev", "/Type", "/W", "/Index", "/Length", "/Filter", "/DecodeParms", "/XRefStm"}) {
    trailer.replaceKey(k, QPDFObjectHandle::newInteger(1));
  }
  trailer.replaceKey("/Custom", QPDFObjectHandle::newInteger(7));
  prepare_for_save(*doc);
  EXPECT_EQ(trailer.getKeys(), (std::set<std::string>{"/Custom", "/ID", "/Root", "/Size"}));
  prepare_for_save(*doc);  // cannot fail, also when there is nothing to remove
}

}  // namespace
}  // namespace pdf_engine::document
