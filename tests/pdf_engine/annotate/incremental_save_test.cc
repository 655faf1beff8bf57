// Saving stamps as an incremental update: the source's bytes stay as they are, the update holds
// only what changed, readers see the stamps, and stamps written before are recognised.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/annotate/own_stamps.h"
#include "pdf_engine/document/incremental_update.h"
#include "pdf_engine/error.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/flatten/pdf_fixture.h"
#include "util/atomic_file.h"

namespace pdf_engine::annotate {
namespace {

using fixtures::quote;
using fixtures::TempDir;
using model::SaveStamp;

SaveStamp stamp(uint64_t page, double x, double y, const std::string& name = "Approved") {
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = name;
  s.page_index = page;
  s.x = x;
  s.y = y;
  s.width = 100;
  s.height = 40;
  return s;
}

// Stamps as placed: without the annotation each was read back from.
std::vector<SaveStamp> as_placed(std::vector<SaveStamp> stamps) {
  for (auto& s : stamps) s.annotation.reset();
  return stamps;
}

std::vector<QPDFObjectHandle> annots(QPDF& doc, size_t page) {
  QPDFObjectHandle p = doc.getAllPages().at(page);
  auto a = p.getKey("/Annots");
  return a.isArray() ? a.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
}

std::vector<std::string> subtypes_and_names(QPDF& doc, size_t page) {
  std::vector<std::string> out;
  for (auto& a : annots(doc, page)) {
    std::string s = a.getKey("/Subtype").getName();
    if (a.getKey("/Contents").isString()) s += " " + a.getKey("/Contents").getUTF8Value();
    out.push_back(s);
  }
  return out;
}

// Three 300 x 300 pages; the first has a /Text note in an /Annots array held as `annots_form`.
enum class AnnotsForm { Direct, Indirect, InObjectStream, None };

void write_source(const std::filesystem::path& path, AnnotsForm form, bool xref_stream) {
  vm_test::PdfBuilder b;
  for (int i = 0; i < 3; ++i) b.add_page("0 g 0 0 5 5 re f", "");
  auto page = vm_test::page_of(b.doc(), 0);
  if (form != AnnotsForm::None) {
    auto note = b.add("<< /Type /Annot /Subtype /Text /Rect [250 250 270 270] /Contents (note) >>");
    auto list = b.parse("[" + note.unparse() + "]");
    page.replaceKey("/Annots", form == AnnotsForm::Direct ? list : b.doc().makeIndirectObject(list));
  }
  b.write(path, xref_stream || form == AnnotsForm::InObjectStream);
}

struct Source {
  const char* name;
  AnnotsForm form;
  bool xref_stream;
};
const Source kSources[] = {
    {"table, direct /Annots", AnnotsForm::Direct, false},
    {"table, indirect /Annots", AnnotsForm::Indirect, false},
    {"table, no /Annots", AnnotsForm::None, false},
    {"stream, /Annots in an object stream", AnnotsForm::InObjectStream, true},
    {"stream, direct /Annots", AnnotsForm::Direct, true},
};

// The newest cross-reference section of a file is a stream.
bool newest_xref_is_stream(const std::string& bytes) {
  auto at = document::parse_startxref(bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 1024)));
  EXPECT_TRUE(at);
  auto kind = document::section_is_stream(bytes.substr(static_cast<size_t>(*at), 64));
  EXPECT_TRUE(kind);
  return kind.value_or(false);
}

TEST(IncrementalSave, AppendsOneUpdateThatReadersShow) {
  for (const auto& src : kSources) {
    SCOPED_TRACE(src.name);
    TempDir dir;
    write_source(dir / "in.pdf", src.form, src.xref_stream);
    const std::string before = util::read_file(dir / "in.pdf");
    const auto notices = write_annotations(
        dir / "in.pdf", dir / "out.pdf",
        {stamp(0, 20, 200, "first"), stamp(2, 20, 20, "third page"), stamp(0, 20, 100, "second")});
    EXPECT_TRUE(notices.empty());
    const std::string after = util::read_file(dir / "out.pdf");
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(newest_xref_is_stream(after), src.xref_stream);
    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &check)) << check;

    // Only the two touched pages are written again: the middle page is where it was.
    auto doc = fixtures::load(dir / "out.pdf");
    auto source = fixtures::load(dir / "in.pdf");
    const QPDFObjGen middle = vm_test::page_of(*source, 1).getObjGen();
    const auto was = source->getXRefTable().at(middle), is = doc->getXRefTable().at(middle);
    EXPECT_EQ(is.getType(), was.getType());
    EXPECT_EQ(is.getType() == 1 ? is.getOffset() : is.getObjStreamNumber(),
              was.getType() == 1 ? was.getOffset() : was.getObjStreamNumber());
    std::vector<std::string> first = {"/Stamp first", "/Stamp second"};
    if (src.form != AnnotsForm::None) first.insert(first.begin(), "/Text note");
    EXPECT_EQ(subtypes_and_names(*doc, 0), first);
    EXPECT_TRUE(annots(*doc, 1).empty());
    EXPECT_EQ(subtypes_and_names(*doc, 2), std::vector<std::string>{"/Stamp third page"});
    // The trailer is chained to the source's and keeps its first /ID.
    EXPECT_EQ(doc->getTrailer().getKey("/ID").getArrayItem(0).unparse(),
              source->getTrailer().getKey("/ID").getArrayItem(0).unparse());
    EXPECT_NE(doc->getTrailer().getKey("/ID").getArrayItem(1).unparse(),
              source->getTrailer().getKey("/ID").getArrayItem(1).unparse());

    // Both renderers draw the stamps where they were placed (300 pt page, one pixel a point).
    for (const auto& r : {vm_test::render(dir / "out.pdf", 1), vm_test::render_mupdf(dir / "out.pdf", 1)}) {
      EXPECT_GT(r.ink(20, 300 - 240, 120, 300 - 200), 200);  // "first"
      EXPECT_GT(r.ink(20, 300 - 140, 120, 300 - 100), 200);  // "second"
    }
    EXPECT_GT(vm_test::render(dir / "out.pdf", 3).ink(20, 300 - 60, 120, 300 - 20), 200);
  }
}

// Where a page holds its /Annots by reference, the update writes the array object anew and
// leaves the page as it was, unless the array may be another page's too (empty, which pages may
// share, or listing an annotation that names another page): then the page gets its own list.
TEST(IncrementalSave, AnAnnotsArrayHeldByReferenceIsUpdatedInPlaceUnlessItIsShared) {
  enum class Shape { OwnList, SharedEmptyList, ListNamingAnotherPage };
  const struct {
    const char* name;
    Shape shape;
    bool xref_stream;
  } cases[] = {
      {"own list, table", Shape::OwnList, false},
      {"own list, object stream", Shape::OwnList, true},
      {"empty list shared by both pages", Shape::SharedEmptyList, false},
      {"list whose note is on the other page", Shape::ListNamingAnotherPage, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      vm_test::PdfBuilder b;
      auto first = b.add_page("0 g 0 0 5 5 re f", "");
      auto second = b.add_page("0 g 0 0 5 5 re f", "");
      if (c.shape == Shape::SharedEmptyList) {
        auto shared = b.add("[]");
        first.replaceKey("/Annots", shared);
        second.replaceKey("/Annots", shared);
      } else {
        auto note = b.add("<< /Type /Annot /Subtype /Text /Rect [250 250 270 270] /Contents (note) >>");
        note.replaceKey("/P", c.shape == Shape::OwnList ? first : second);
        auto list = b.add("[" + note.unparse() + "]");
        first.replaceKey("/Annots", list);
        if (c.shape == Shape::ListNamingAnotherPage) second.replaceKey("/Annots", list);
      }
      b.write(dir / "in.pdf", c.xref_stream);
    }
    write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(0, 20, 200, "new")});
    EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
    auto source = fixtures::load(dir / "in.pdf");
    auto doc = fixtures::load(dir / "out.pdf");
    auto page = vm_test::page_of(*doc, 0);
    const auto old_list = vm_test::page_of(*source, 0).getKey("/Annots");
    const auto list = page.getKey("/Annots");
    const auto page_entry = [&](QPDF& d) {
      const auto e = d.getXRefTable().at(page.getObjGen());
      return std::make_pair(e.getType(), e.getType() == 1 ? e.getOffset() : e.getObjStreamNumber());
    };
    if (c.shape == Shape::OwnList) {
      ASSERT_TRUE(list.isIndirect());
      EXPECT_EQ(list.getObjGen(), old_list.getObjGen());
      EXPECT_EQ(page_entry(*doc), page_entry(*source));  // the page itself was not written again
      EXPECT_EQ(subtypes_and_names(*doc, 0), (std::vector<std::string>{"/Text note", "/Stamp new"}));
    } else {
      EXPECT_FALSE(list.isIndirect());
      std::vector<std::string> first = {"/Stamp new"}, second;
      if (c.shape == Shape::ListNamingAnotherPage) first.insert(first.begin(), "/Text note"), second = {"/Text note"};
      EXPECT_EQ(subtypes_and_names(*doc, 0), first);
      EXPECT_EQ(subtypes_and_names(*doc, 1), second);  // the other page keeps its list
      EXPECT_EQ(vm_test::page_of(*doc, 1).getKey("/Annots").getObjGen(), old_list.getObjGen());
    }
    EXPECT_GT(vm_test::render(dir / "out.pdf", 1).ink(20, 300 - 240, 120, 300 - 200), 200);
    EXPECT_EQ(vm_test::render(dir / "out.pdf", 2).ink(20, 300 - 240, 120, 300 - 200), 0);
  }
}

TEST(IncrementalSave, EachSaveAppendsItsOwnUpdateAndAStampIsWrittenOnce) {
  for (bool xref_stream : {false, true}) {
    SCOPED_TRACE(xref_stream ? "stream" : "table");
    TempDir dir;
    write_source(dir / "doc.pdf", AnnotsForm::Direct, xref_stream);
    const std::string original = util::read_file(dir / "doc.pdf");

    // Saved over itself: the first stamp, then the same stamp and a second one.
    write_annotations(dir / "doc.pdf", dir / "doc.pdf", {stamp(0, 20, 200, "one")});
    const std::string once = util::read_file(dir / "doc.pdf");
    EXPECT_EQ(once.substr(0, original.size()), original);
    write_annotations(dir / "doc.pdf", dir / "doc.pdf", {stamp(0, 20, 200, "one"), stamp(1, 20, 20, "two")});
    const std::string twice = util::read_file(dir / "doc.pdf");
    EXPECT_EQ(twice.substr(0, once.size()), once);
    EXPECT_TRUE(fixtures::qpdf_check(dir / "doc.pdf"));
    auto doc = fixtures::load(dir / "doc.pdf");
    EXPECT_EQ(subtypes_and_names(*doc, 0), (std::vector<std::string>{"/Text note", "/Stamp one"}));
    EXPECT_EQ(subtypes_and_names(*doc, 1), (std::vector<std::string>{"/Stamp two"}));

    // The same stamps once more change nothing at all.
    write_annotations(dir / "doc.pdf", dir / "again.pdf", {stamp(0, 20, 200, "one"), stamp(1, 20, 20, "two")});
    EXPECT_EQ(util::read_file(dir / "again.pdf"), twice);

    // What opening returns: every stamp of ours, in page order, as it was placed.
    auto read = as_placed(read_own_stamps(dir / "doc.pdf"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], stamp(0, 20, 200, "one"));
    EXPECT_EQ(read[1], stamp(1, 20, 20, "two"));
  }
}

TEST(IncrementalSave, ReplacingOwnStampsMovesAndRemovesThem) {
  TempDir dir;
  write_source(dir / "in.pdf", AnnotsForm::Direct, false);
  write_annotations(dir / "in.pdf", dir / "a.pdf",
                    {stamp(0, 20, 200, "stays"), stamp(0, 20, 100, "moves"), stamp(2, 20, 20, "goes")});
  auto moved = stamp(0, 150, 100, "moves");
  write_annotations(dir / "a.pdf", dir / "b.pdf", {stamp(0, 20, 200, "stays"), moved}, OwnStamps::Replace);
  EXPECT_TRUE(fixtures::qpdf_check(dir / "b.pdf"));
  auto a = fixtures::load(dir / "a.pdf");
  auto b = fixtures::load(dir / "b.pdf");
  EXPECT_EQ(subtypes_and_names(*b, 0), (std::vector<std::string>{"/Text note", "/Stamp stays", "/Stamp moves"}));
  EXPECT_EQ(annots(*b, 0)[1].getObjGen(), annots(*a, 0)[1].getObjGen());  // untouched: the same object
  EXPECT_TRUE(annots(*b, 2).empty());
  EXPECT_EQ(as_placed(read_own_stamps(dir / "b.pdf")),
            (std::vector<SaveStamp>{stamp(0, 20, 200, "stays"), moved}));
  const auto page = vm_test::render(dir / "b.pdf", 1);
  EXPECT_EQ(page.ink(20, 300 - 140, 120, 300 - 100), 0);  // nothing left where it was
  EXPECT_GT(page.ink(150, 300 - 140, 250, 300 - 100), 200);
  EXPECT_EQ(vm_test::render(dir / "b.pdf", 3).ink(20, 300 - 60, 120, 300 - 20), 0);
  EXPECT_GT(vm_test::render(dir / "a.pdf", 3).ink(20, 300 - 60, 120, 300 - 20), 200);
}

// What the window sends back after opening a stamped file: the stamps it read (each naming its
// annotation), some moved, refilled or left out, plus a new one.
TEST(IncrementalSave, ReadBackStampsAreUpdatedInPlaceAndASecondSaveChangesNothing) {
  for (bool xref_stream : {false, true}) {
    SCOPED_TRACE(xref_stream ? "stream" : "table");
    TempDir dir;
    write_source(dir / "in.pdf", AnnotsForm::Direct, xref_stream);
    write_annotations(dir / "in.pdf", dir / "a.pdf",
                      {stamp(0, 20, 200, "kept"), stamp(0, 20, 100, "moved"), stamp(0, 20, 20, "refilled"),
                       stamp(1, 20, 20, "deleted")});
    const auto read = read_own_stamps(dir / "a.pdf");
    ASSERT_EQ(read.size(), 4u);
    auto a = fixtures::load(dir / "a.pdf");
    for (size_t i = 0; i < 3; ++i) {  // each names its own annotation
      EXPECT_EQ(read[i].annotation, annotation_ref(annots(*a, 0)[i + 1].getObjGen()));
    }

    // The read-back set itself, unchanged: the output is the file as it was.
    write_annotations(dir / "a.pdf", dir / "same.pdf", read, OwnStamps::Replace);
    EXPECT_EQ(util::read_file(dir / "same.pdf"), util::read_file(dir / "a.pdf"));

    auto moved = read[1];
    moved.x = 150;
    auto refilled = read[2];
    refilled.fields["who"] = "someone else";
    const std::vector<SaveStamp> window = {read[0], moved, refilled, stamp(2, 20, 20, "new")};
    write_annotations(dir / "a.pdf", dir / "b.pdf", window, OwnStamps::Replace);
    const std::string saved = util::read_file(dir / "b.pdf");
    EXPECT_EQ(saved.substr(0, util::read_file(dir / "a.pdf").size()), util::read_file(dir / "a.pdf"));
    EXPECT_TRUE(fixtures::qpdf_check(dir / "b.pdf"));
    auto b = fixtures::load(dir / "b.pdf");
    // Page 1 keeps its list and its objects: the moved and refilled annotations are new
    // versions of the same objects, in the same places.
    ASSERT_EQ(annots(*b, 0).size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(annots(*b, 0)[i].getObjGen(), annots(*a, 0)[i].getObjGen());
    EXPECT_TRUE(annots(*b, 1).empty());
    EXPECT_EQ(subtypes_and_names(*b, 2), (std::vector<std::string>{"/Stamp new"}));
    EXPECT_EQ(as_placed(read_own_stamps(dir / "b.pdf")), as_placed(window));
    if (!xref_stream) {  // objects can be found by their header only outside object streams
      const std::string update = "\n" + saved.substr(util::read_file(dir / "a.pdf").size());
      const auto header = [](QPDFObjectHandle h) { return "\n" + std::to_string(h.getObjectID()) + " 0 obj"; };
      EXPECT_NE(update.find(header(annots(*a, 0)[2])), std::string::npos);
      EXPECT_EQ(update.find(header(annots(*a, 0)[1])), std::string::npos);  // kept: not written
      EXPECT_EQ(update.find(header(a->getAllPages()[0])), std::string::npos);  // list unchanged
    }
    const auto page = vm_test::render(dir / "b.pdf", 1);
    EXPECT_EQ(page.ink(20, 300 - 140, 120, 300 - 100), 0);  // the moved one left its old place
    EXPECT_GT(page.ink(150, 300 - 140, 250, 300 - 100), 200);
    EXPECT_EQ(vm_test::render(dir / "b.pdf", 2).ink(20, 300 - 60, 120, 300 - 20), 0);

    // Saving what the file now holds once more changes nothing.
    write_annotations(dir / "b.pdf", dir / "c.pdf", read_own_stamps(dir / "b.pdf"), OwnStamps::Replace);
    EXPECT_EQ(util::read_file(dir / "c.pdf"), saved);
  }
}

// A stamp that names an annotation it cannot have (another page's, one of another program, a
// second claim on the same one) is placed as a new stamp; nothing else is touched.
TEST(IncrementalSave, AStampNamingAnotherAnnotationIsAddedAsNew) {
  TempDir dir;
  write_source(dir / "in.pdf", AnnotsForm::Direct, false);
  write_annotations(dir / "in.pdf", dir / "a.pdf", {stamp(0, 20, 200, "one"), stamp(1, 20, 20, "two")});
  const auto read = read_own_stamps(dir / "a.pdf");
  auto a = fixtures::load(dir / "a.pdf");
  const std::string note_ref = annotation_ref(annots(*a, 0)[0].getObjGen());
  struct Case {
    const char* name;
    SaveStamp extra;
  };
  auto other_page = stamp(0, 150, 20, "other page");
  other_page.annotation = read[1].annotation;
  auto note = stamp(0, 150, 100, "note");
  note.annotation = note_ref;
  auto second_claim = stamp(0, 150, 200, "second claim");
  second_claim.annotation = read[0].annotation;
  for (const Case& c : {Case{"another page's", other_page}, Case{"another program's", note},
                        Case{"claimed twice", second_claim}}) {
    SCOPED_TRACE(c.name);
    write_annotations(dir / "a.pdf", dir / "b.pdf", {read[0], read[1], c.extra}, OwnStamps::Replace);
    auto b = fixtures::load(dir / "b.pdf");
    EXPECT_EQ(subtypes_and_names(*b, 0),
              (std::vector<std::string>{"/Text note", "/Stamp one", "/Stamp " + std::string(c.extra.template_name)}));
    EXPECT_EQ(subtypes_and_names(*b, 1), (std::vector<std::string>{"/Stamp two"}));
    EXPECT_EQ(annots(*b, 0)[0].getObjGen(), annots(*a, 0)[0].getObjGen());
  }
}

TEST(IncrementalSave, SourcesThatCannotTakeAnUpdateAreRewrittenAndSaySo) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& good, const std::filesystem::path& out)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"wrong startxref",
       [](const auto& good, const auto& out) {
         std::string bytes = util::read_file(good);
         bytes.replace(bytes.rfind("startxref") + 10, 3, "999");
         util::write_file_atomic(out, bytes);
       },
       "damaged"},
      {"truncated",
       [](const auto& good, const auto& out) {
         std::string bytes = util::read_file(good);
         util::write_file_atomic(out, bytes.substr(0, bytes.rfind("xref")));
       },
       "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_source(dir / "good.pdf", AnnotsForm::Direct, false);
    c.make(dir / "good.pdf", dir / "in.pdf");
    const auto notices = write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(1, 20, 20, "x")});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Notice::Kind::Info);
    EXPECT_NE(notices[0].text.find(c.reason), std::string::npos) << notices[0].text;
    EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
    const std::string in = util::read_file(dir / "in.pdf");
    EXPECT_NE(util::read_file(dir / "out.pdf").substr(0, in.size()), in);  // written whole
    auto doc = fixtures::load(dir / "out.pdf");
    EXPECT_EQ(subtypes_and_names(*doc, 1), std::vector<std::string>{"/Stamp x"});
  }
}

// A PDF made of the given objects (numbered from 1; object 1 is the catalog) with a correct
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

TEST(IncrementalSave, EncryptedSourcesGetAnUpdateEncryptedWithTheirOwnKey) {
  struct Case {
    const char* name;
    const char* encrypt;   // qpdf --encrypt USER OWNER ...
    const char* password;  // what the save opens it with ("" : none)
    bool xref_stream;
  } cases[] = {
      {"RC4 128-bit", "'' owner 128 --use-aes=n", "", false},
      {"AES 128-bit", "'' owner 128 --use-aes=y", "", true},
      {"AES 256-bit", "'' owner 256", "", true},
      {"AES 256-bit, user password", "user owner 256", "user", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_source(dir / "plain.pdf", AnnotsForm::Direct, c.xref_stream);
    ASSERT_EQ(fixtures::run(std::string("qpdf --allow-weak-crypto --encrypt ") + c.encrypt + " -- " +
                            quote(dir / "plain.pdf") + " " + quote(dir / "in.pdf")),
              0);
    const std::optional<std::string> password = *c.password ? std::optional<std::string>(c.password) : std::nullopt;
    const auto notices = write_annotations(dir / "in.pdf", dir / "out.pdf",
                                           {stamp(0, 20, 200, "first é"), stamp(2, 20, 20, "third")},
                                           OwnStamps::Keep, password);
    EXPECT_TRUE(notices.empty()) << notices.at(0).text;  // no rewrite
    const std::string before = util::read_file(dir / "in.pdf"), after = util::read_file(dir / "out.pdf");
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    // Nothing of the stamps is readable without the key.
    EXPECT_EQ(after.find("first", before.size()), std::string::npos);
    EXPECT_EQ(after.find("VellumarkStamp (", before.size()), std::string::npos);

    std::string report;
    const std::string with_password = std::string("qpdf --password=") + c.password;
    EXPECT_EQ(fixtures::run(with_password + " --check " + quote(dir / "out.pdf"), &report), 0) << report;
    EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
    QPDF doc;
    doc.processFile((dir / "out.pdf").c_str(), c.password);
    EXPECT_TRUE(doc.isEncrypted());
    EXPECT_EQ(subtypes_and_names(doc, 0), (std::vector<std::string>{"/Text note", "/Stamp first é"}));
    EXPECT_EQ(subtypes_and_names(doc, 2), std::vector<std::string>{"/Stamp third"});
    // Read back as ours: the stamp's record decrypts.
    const auto own = read_own_stamps(doc);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].template_name, "first é");
    // Readers decrypt and draw them (without a user password only: the helpers pass none).
    if (!*c.password) {
      for (const auto& r : {vm_test::render(dir / "out.pdf", 1), vm_test::render_mupdf(dir / "out.pdf", 1)}) {
        EXPECT_GT(r.ink(20, 300 - 240, 120, 300 - 200), 200);
      }
      EXPECT_GT(vm_test::render(dir / "out.pdf", 3).ink(20, 300 - 60, 120, 300 - 20), 200);
    }
    // A second save appends a second encrypted update.
    write_annotations(dir / "out.pdf", dir / "twice.pdf", {stamp(1, 20, 20, "middle")}, OwnStamps::Keep, password);
    EXPECT_EQ(util::read_file(dir / "twice.pdf").substr(0, after.size()), after);
    EXPECT_EQ(fixtures::run(with_password + " --check " + quote(dir / "twice.pdf"), &report), 0) << report;
  }
}

TEST(IncrementalSave, APageThatCannotBeReadIsRefusedOnlyWhereItIsStampedOrWritten) {
  TempDir dir;
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>";
  // Page 3 is a number: nothing a reader can show.
  util::write_file_atomic(dir / "in.pdf", pdf_of({"<< /Type /Catalog /Pages 2 0 R >>",
                                                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                                  page, page, "42"}));
  const std::string before = util::read_file(dir / "in.pdf");
  // Stamps of ours on pages 1 and 2; replacing them reads the pages that held them.
  write_annotations(dir / "in.pdf", dir / "ours.pdf", {stamp(0, 20, 20, "x"), stamp(1, 20, 20, "y")});
  const auto replace = [&](const OwnPages& pages) {
    return write_annotations(dir / "ours.pdf", dir / "out.pdf", {stamp(0, 20, 20, "x")}, OwnStamps::Replace,
                             std::nullopt, pages);
  };
  struct Case {
    const char* name;
    std::function<Notices()> save;
    const char* error;  // "" when the save succeeds
  } cases[] = {
      {"update replacing ours, reading every page", [&] { return replace(std::nullopt); },
       "Failed to load PDF: page 3 cannot be read"},
      {"update replacing ours, reading the pages that held them", [&] { return replace(OwnPages{{0, 1}}); }, ""},
      {"update, stamp on page 1",
       [&] { return write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(0, 20, 20, "x")}); }, ""},
      {"update, stamp on page 3",
       [&] { return write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(2, 20, 20, "x")}); },
       "Failed to load PDF: page 3 cannot be read"},
      {"flattened, stamp on page 1",
       [&] { return flatten::flatten_and_save(dir / "in.pdf", dir / "out.pdf", {stamp(0, 20, 20, "x")}); },
       "Failed to load PDF: page 3 cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "out.pdf");
    std::string error;
    try {
      c.save();
    } catch (const EngineError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (*c.error) {
      EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
      continue;
    }
    // The broken page stays in the file as it was; the stamped one shows the stamp.
    const std::string after = util::read_file(dir / "out.pdf");
    EXPECT_EQ(after.substr(0, before.size()), before);
    auto doc = fixtures::load(dir / "out.pdf");
    auto list = doc->getRoot().getKey("/Pages").getKey("/Kids").getArrayItem(0).getKey("/Annots");
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list.getArrayNItems(), 1);
    EXPECT_GT(vm_test::render(dir / "out.pdf", 1).ink(20, 300 - 60, 120, 300 - 20), 200);
    // Page 2 lost the stamp the replacing save left out (the others have none).
    auto second = doc->getRoot().getKey("/Pages").getKey("/Kids").getArrayItem(1).getKey("/Annots");
    EXPECT_TRUE(!second.isArray() || second.getArrayNItems() == 0) << second.unparse();
  }
}

TEST(IncrementalSave, FindsTheNewestCrossReferenceSection) {
  struct Case {
    const char* tail;
    std::optional<int64_t> offset;
  } cases[] = {
      {"trailer\n<< >>\nstartxref\n1234\n%%EOF\n", 1234},
      {"startxref\r\n99\r\n%%EOF", 99},
      {"startxref 5 %%EOF startxref\n77\n%%EOF\ngarbage", 77},
      {"startxref\n%%EOF", std::nullopt},
      {"no marker here", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(document::parse_startxref(c.tail), c.offset) << c.tail;
  EXPECT_EQ(document::section_is_stream("xref\n0 1\n"), false);
  EXPECT_EQ(document::section_is_stream("\n12 0 obj\n<< /Type /XRef"), true);
  EXPECT_EQ(document::section_is_stream("trailer"), std::nullopt);
  EXPECT_EQ(document::section_is_stream("12 obj"), std::nullopt);
}

}  // namespace
}  // namespace pdf_engine::annotate
