// Preparing a loaded document for the write.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/error.h"
#include "util/atomic_file.h"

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

// A PDF made of the given objects (numbered from 1; object 1 is the catalog), with a correct
// cross-reference table, so that the reader takes each object as written.
std::string pdf_of(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    std::string n = std::to_string(o);
    out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  out += "trailer << /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string load_error(const std::filesystem::path& path) {
  try {
    load_document(path);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

TEST(LoadDocument, RefusesPagesTheReaderCannotParseAndDocumentsWithoutPages) {
  fixtures::TempDir dir;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  struct Case {
    const char* name;
    std::string pdf;
    const char* error;
  } cases[] = {
      {"an unused key nested 1,000 deep in page 2",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Junk " + deep + " >>", page}),
       "Failed to load PDF: page 2 cannot be read"},
      {"page 3 is a number",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page, page, "42"}),
       "Failed to load PDF: page 3 cannot be read"},
      {"a catalog without pages",
       pdf_of({"<< /Type /Catalog >>"}), "Failed to load PDF: "},
      {"an empty page tree",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
       "Failed to load PDF: the document has no pages that can be read"},
  };
  for (const auto& c : cases) {
    util::write_file_atomic(dir / "in.pdf", c.pdf);
    const std::string error = load_error(dir / "in.pdf");
    EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
  }
  // A file cut short before its page tree: what is left has no pages.
  fixtures::write_blank_pdf(dir / "whole.pdf", 3);
  const std::string whole = util::read_file(dir / "whole.pdf");
  util::write_file_atomic(dir / "cut.pdf", whole.substr(0, whole.find("2 0 obj")));
  EXPECT_TRUE(load_error(dir / "cut.pdf").starts_with("Failed to load PDF: ")) << load_error(dir / "cut.pdf");
  // The same pages, readable, load.
  util::write_file_atomic(dir / "in.pdf",
                          pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page}));
  EXPECT_EQ(load_document(dir / "in.pdf")->getAllPages().size(), 2u);
}

TEST(SaveDocument, NeverWritesAPageThatIsNotAPage) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 2);
  auto doc = load_document(dir / "in.pdf");
  // As if a page had been lost after loading: the document is not written.
  doc->replaceObject(doc->getAllPages().at(1).getObjGen(), QPDFObjectHandle::newNull());
  util::write_file_atomic(dir / "out.pdf", "old");
  try {
    save_document(*doc, dir / "out.pdf", "Failed to save PDF: ");
    ADD_FAILURE() << "written";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Failed to save PDF: page 2 cannot be read");
  }
  EXPECT_EQ(util::read_file(dir / "out.pdf"), "old");
}

TEST(LoadDocument, RefusesDocumentsWhosePermissionsForbidAnnotating) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf");
  struct Case {
    const char* restrictions;
    bool refused;
  } cases[] = {
      {"--annotate=n", true},
      {"--modify=none", true},  // takes the annotate bit with it
      {"--print=none --extract=n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(fixtures::run(std::string("qpdf --encrypt '' owner 256 ") + c.restrictions + " -- " +
                            fixtures::quote(dir / "plain.pdf") + " " + fixtures::quote(dir / "enc.pdf")),
              0);
    const std::string error = load_error(dir / "enc.pdf");
    if (c.refused) {
      EXPECT_EQ(error,
                "Stamping not permitted: the document's permissions do not allow adding annotations")
          << c.restrictions;
    } else {
      EXPECT_EQ(error, "") << c.restrictions;
    }
  }
}

}  // namespace
}  // namespace pdf_engine::document
