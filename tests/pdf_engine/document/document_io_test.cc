// Preparing a loaded document for the write.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/document/page_tree.h"
#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace pdf_engine::document {
namespace {

TEST(PrepareForSave, DropsCrossReferenceStreamEntriesFromTheTrailer) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  auto doc = load_document(dir / "in.pdf");
  auto trailer = doc->getTrailer();
  // The value 1 is the wrong type for several of these keys, so the removal has to go by name and
  // not by what an entry holds.
  for (const char* k : {"/Prev", "/Type", "/W", "/Index", "/Length", "/Filter", "/DecodeParms", "/XRefStm"}) {
    trailer.replaceKey(k, QPDFObjectHandle::newInteger(1));
  }
  trailer.replaceKey("/Custom", QPDFObjectHandle::newInteger(7));
  prepare_for_save(*doc);
  // `trailer` was fetched before the call and shares its dictionary with the document, so it shows
  // the removal. Comparing the full key set also catches an entry dropped by mistake: /Custom has
  // to survive.
  EXPECT_EQ(trailer.getKeys(), (std::set<std::string>{"/Custom", "/ID", "/Root", "/Size"}));
  prepare_for_save(*doc);  // cannot fail, also when there is nothing to remove
}

// A PDF made of the given objects (numbered from 1; object 1 is the catalog), with a correct
// cross-reference table, so that the reader takes each object as written.
std::string pdf_of(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the object's number. The
    // header line is 9 bytes long, so object 1 gets the entry "0000000009 00000 n ".
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    std::string n = std::to_string(o);
    // An entry is exactly 20 bytes, because readers find entry n by multiplication. The padding
    // needs an offset of at most 10 digits, or 10 - n.size() would wrap around.
    out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  // /Size counts entry 0, the head of the free list, as well: two objects give "0 3" in the table
  // and /Size 3 here.
  out += "trailer << /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Returns the message of the EngineError, or "" when the document loads. Any other exception
// passes through and fails the calling test.
std::string load_error(const std::filesystem::path& path) {
  try {
    load_document(path);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

TEST(LoadDocument, RefusesDocumentsWithoutPages) {
  fixtures::TempDir dir;
  struct Case {
    const char* name;
    std::string pdf;
    const char* error;
  } cases[] = {
      {"a catalog without pages", pdf_of({"<< /Type /Catalog >>"}), "Failed to load PDF: "},
      {"an empty page tree",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
       "Failed to load PDF: the document has no pages that can be read"},
      {"an empty page tree that claims pages",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] >>"}),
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
  // Everything from object 2 on goes, and with it the cross-reference table and trailer at the end
  // of the file. If the text were not found, substr would keep the whole file, which loads, and
  // the check below would fail.
  util::write_file_atomic(dir / "cut.pdf", whole.substr(0, whole.find("2 0 obj")));
  EXPECT_TRUE(load_error(dir / "cut.pdf").starts_with("Failed to load PDF: ")) << load_error(dir / "cut.pdf");
}

// The text of the page's /Mark entry, or "" when it has none.
std::string mark_of(QPDFObjectHandle page) {
  auto mark = page.getKey("/Mark");
  return mark.isString() ? mark.getStringValue() : "";
}

// `index` counts from 0. The result "" also stands for an index past the last page, since the
// returned optional is dropped.
std::string page_error(PageTree& tree, uint64_t index) {
  try {
    tree.page(index);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

TEST(PageTree, RefusesAPageTheReaderCannotParseWhenItIsUsedAndReadsNoOtherPage) {
  fixtures::TempDir dir;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
  // The brackets balance, so the depth of the nesting is the only thing wrong with this value.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  struct Case {
    const char* name;
    std::string pdf;
    uint64_t bad;  // from 1
  } cases[] = {
      {"an unused key nested 1,000 deep in page 2",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Junk " + deep + " >>", page}),
       2},
      {"page 3 is a number",
       pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page, page, "42"}),
       3},
  };
  for (const auto& c : cases) {
    util::write_file_atomic(dir / "in.pdf", c.pdf);
    auto doc = load_document(dir / "in.pdf");  // loads: the pages are read when used
    PageTree tree(*doc);
    ASSERT_TRUE(tree.page(0).has_value()) << c.name;
    // qpdf records trouble with parsing as warnings on the document. An empty list here shows that
    // neither loading nor looking up page 1 has parsed the deeply nested page 2.
    EXPECT_TRUE(doc->getWarnings().empty()) << c.name << ": the broken page was read for page 1";
    const std::string expected = "Failed to load PDF: page " + std::to_string(c.bad) + " cannot be read";
    // `bad` counts from 1, as the messages do, while page() counts from 0: page 2 is asked for as
    // index 1.
    EXPECT_EQ(page_error(tree, c.bad - 1), expected) << c.name;
    try {
      // The check of the whole document has to name the same page in the same words as the single
      // lookup, so the good pages before the broken one must pass.
      check_all_pages(*doc);
      ADD_FAILURE() << c.name << ": every page passed";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.what(), expected) << c.name;
    }
  }
}

// Counts let a lookup step over whole subtrees. In the nested case, index 2 passes object 3 (one
// page), leaving index 1 within object 4, which is "c". Where a count is wrong this misleads: with
// object 3 claiming one page but holding two, index 1 would land on "c" instead of "b". The
// expected order is therefore that of the full walk.
TEST(PageTree, FindsPagesByCountAndLetsTheFullWalkDecideWhenTheTreeDisagrees) {
  fixtures::TempDir dir;
  auto leaf = [](const std::string& mark, int parent) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 200 200] /Mark (" + mark +
           ") >>";
  };
  // 1 catalog, 2 root; the rest as each case lists them. Pages are marked in tree order.
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::vector<std::string> order;  // the marks in page order, as the full walk reads them
  } cases[] = {
      {"nested nodes",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 4 >>",
        leaf("a", 2), "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>", leaf("b", 4), leaf("c", 4),
        "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R] /Count 1 >>", leaf("d", 7)},
       {"a", "b", "c", "d"}},
      {"an empty node on the way",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 >>", leaf("a", 2)},
       {"a"}},
      {"a node whose /Count is too small",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 1 >>", leaf("a", 3), leaf("b", 3), leaf("c", 2)},
       {"a", "b", "c"}},
      {"a node whose /Count is too large",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 5 >>", leaf("a", 3), leaf("b", 2)},
       {"a", "b"}},
      {"a /Count that is not a number",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count (1) >>", leaf("a", 3), leaf("b", 2)},
       {"a", "b"}},
      {"a loop",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", leaf("a", 2),
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >>", leaf("b", 4)},
       {}},  // the reader refuses the tree
  };
  for (const auto& c : cases) {
    util::write_file_atomic(dir / "in.pdf", pdf_of(c.objects));
    auto doc = load_document(dir / "in.pdf");
    PageTree tree(*doc);
    // An empty order marks a tree that must be refused on use, though the document itself loads.
    // Index 1 is asked for because index 0 is an ordinary page ahead of the loop; object 4 lists
    // itself as its first kid.
    if (c.order.empty()) {
      EXPECT_TRUE(page_error(tree, 1).starts_with("Failed to load PDF: ")) << c.name;
      continue;
    }
    for (uint64_t i = 0; i < c.order.size(); ++i) {
      auto found = tree.page(i);
      ASSERT_TRUE(found.has_value()) << c.name << " page " << i + 1;
      EXPECT_EQ(mark_of(*found), c.order[i]) << c.name << " page " << i + 1;
    }
    // One past the last page is an empty result and not an error.
    EXPECT_FALSE(tree.page(c.order.size()).has_value()) << c.name;
    EXPECT_EQ(tree.all().size(), c.order.size()) << c.name;
  }
}

TEST(SaveDocument, NeverWritesAPageThatIsNotAPage) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 2);
  auto doc = load_document(dir / "in.pdf");
  // As if a page had been lost after loading: the document is not written.
  doc->replaceObject(doc->getAllPages().at(1).getObjGen(), QPDFObjectHandle::newNull());
  util::write_file_atomic(dir / "out.pdf", "old");
  try {
    // The pages have to be checked before the target is replaced. The prefix passed here also
    // opens the message about the lost page, so the user reads of a failed save and not of a
    // failed load.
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
    // The command must succeed first: without enc.pdf the load would fail for a reason that has
    // nothing to do with permissions.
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
