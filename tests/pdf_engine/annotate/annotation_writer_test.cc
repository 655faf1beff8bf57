// Stamp annotations written into real files: what the annotations hold, where they land, and
// how loading and saving behave with bad input and with the source as the target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures/disk_limits.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/document/document_io.h"
#include "pdf_engine/flatten/flatten.h"
#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace pdf_engine::annotate {
namespace {

using fixtures::PageSpec;
using model::SaveStamp;

// Builds a stamp without elements or rotation. Page is a zero-based index, x and y give the lower
// left corner in the frame of the page as shown, and w and h are in points.
SaveStamp stamp(uint64_t page, double x, double y, double w, double h, const std::string& name = "Approved") {
  SaveStamp s;
  s.template_id = "approved";
  s.template_name = name;
  s.page_index = page;
  s.x = x;
  s.y = y;
  s.width = w;
  s.height = h;
  return s;
}

// Gives an empty list when the page has no /Annots, since getKey then returns null. The entries
// keep their references into doc, so doc must outlive the result. A page out of range throws from
// at().
std::vector<QPDFObjectHandle> annots(QPDF& doc, size_t page) {
  QPDFObjectHandle p = doc.getAllPages().at(page);
  auto a = p.getKey("/Annots");
  return a.isArray() ? a.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
}

// Compares as text, so the expected strings in the tests depend on how the numbers are written:
// 100, not 100.0.
std::string rect(QPDFObjectHandle annot) { return annot.getKey("/Rect").unparse(); }

// Bare names, sorted because the directory iterator promises no order. Folders are listed too, so
// a stray temporary file changes the result.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WriteAnnotations, StampAnnotationReadsBackAndPassesCheck) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 2);
  write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(0, 100, 700, 200, 80, "Geprüft")});

  std::string check;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &check)) << check;
  auto doc = fixtures::load(dir / "out.pdf");
  ASSERT_EQ(doc->getAllPages().size(), 2u);
  auto list = annots(*doc, 0);
  ASSERT_EQ(list.size(), 1u);
  auto a = list[0];
  // The annotation is an object of its own, and the page's array holds a reference to it.
  EXPECT_TRUE(a.isIndirect());
  EXPECT_EQ(a.getKey("/Type").getName(), "/Annot");
  EXPECT_EQ(a.getKey("/Subtype").getName(), "/Stamp");
  // The corners follow from position and size: 100 + 200 = 300 and 700 + 80 = 780.
  EXPECT_EQ(rect(a), "[ 100 700 300 780 ]");
  EXPECT_EQ(a.getKey("/Contents").getUTF8Value(), "Geprüft");
  // 4 is the Print flag, so the stamp also appears on paper.
  EXPECT_EQ(a.getKey("/F").getIntValue(), 4);
  EXPECT_EQ(a.getKey("/AP").getKeys(), (std::set<std::string>{"/N"}));
  auto form = a.getKey("/AP").getKey("/N");
  // The box has the size of /Rect but starts at 0 0. A viewer fits the one onto the other, so on
  // an unturned page no /Matrix is needed.
  EXPECT_EQ(form.getDict().getKey("/BBox").unparse(), "[ 0 0 200 80 ]");
  EXPECT_FALSE(form.getDict().hasKey("/Matrix"));
  EXPECT_TRUE(annots(*doc, 1).empty());
  // A classic cross-reference table, no cross-reference stream.
  const std::string bytes = util::read_file(dir / "out.pdf");
  // The leading newline matters: without it the search would also match the end of "startxref",
  // which a file with a cross-reference stream has as well.
  EXPECT_NE(bytes.find("\nxref\n"), std::string::npos);
  EXPECT_EQ(bytes.find("/XRef"), std::string::npos);
  // The same input gives the same bytes.
  write_annotations(dir / "in.pdf", dir / "again.pdf", {stamp(0, 100, 700, 200, 80, "Geprüft")});
  // The two targets have different names, so neither the name nor the time of writing may reach
  // the bytes, the file identifier included.
  EXPECT_EQ(util::read_file(dir / "again.pdf"), bytes);
}

TEST(AddAnnotations, KeepsExistingAnnotationsAndInputOrderAndIgnoresMissingPages) {
  fixtures::TempDir dir;
  PageSpec with_two;
  with_two.existing_annotations = 2;
  fixtures::write_pdf(dir / "in.pdf", {with_two, PageSpec{}, PageSpec{}});
  auto doc = document::load_document(dir / "in.pdf");
  // Taken before the stamps are added, so that the object numbers of the old annotations can be
  // compared afterwards.
  auto before = annots(*doc, 0);
  // The stamp for index 5 has no page in this document of three. It sits between the others to
  // show that they are still placed, and in their order.
  add_annotations(*doc, {stamp(0, 1, 1, 10, 10, "first"), stamp(5, 1, 1, 10, 10, "gone"),
                         stamp(0, 2, 2, 10, 10, "second"), stamp(2, 3, 3, 10, 10, "third")});
  auto page1 = annots(*doc, 0);
  ASSERT_EQ(page1.size(), 4u);
  EXPECT_EQ(page1[0].getObjGen(), before[0].getObjGen());  // references stay references
  EXPECT_EQ(page1[1].getObjGen(), before[1].getObjGen());
  EXPECT_EQ(page1[2].getKey("/Contents").getUTF8Value(), "first");
  EXPECT_EQ(page1[3].getKey("/Contents").getUTF8Value(), "second");
  EXPECT_TRUE(annots(*doc, 1).empty());
  ASSERT_EQ(annots(*doc, 2).size(), 1u);
  // Objects are made page by page, stamp by stamp: form before annotation, fresh for each.
  EXPECT_LT(page1[2].getObjectID(), page1[3].getObjectID());
  // The annotation refers to its form, so the form is made first and has the lower object number.
  EXPECT_LT(page1[2].getKey("/AP").getKey("/N").getObjectID(), page1[2].getObjectID());
  EXPECT_LT(page1[3].getObjectID(), annots(*doc, 2)[0].getObjectID());
}

TEST(AddAnnotations, ResolvesAnIndirectAnnotsArray) {
  fixtures::TempDir dir;
  {
    QPDF doc;
    doc.emptyPDF();
    auto page = doc.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
    auto note = doc.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] >>"));
    auto list = QPDFObjectHandle::newArray();
    list.appendItem(note);
    // Here /Annots is a reference to an array and not the array itself. The new stamp has to join
    // the entries behind that reference.
    page.replaceKey("/Annots", doc.makeIndirectObject(list));
    doc.addPage(page, false);
    QPDFWriter w(doc, (dir / "in.pdf").c_str());
    // A fixed file identifier makes the fixture the same on every run.
    w.setStaticID(true);
    w.write();
  }
  write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(0, 10, 10, 50, 20)});
  auto doc = fixtures::load(dir / "out.pdf");
  auto list = annots(*doc, 0);
  // Treating the reference as "no array" would drop the note and leave one entry.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getKey("/Subtype").getName(), "/Text");
  EXPECT_EQ(list[1].getKey("/Subtype").getName(), "/Stamp");
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
}

// Position and size are given as the reader sees the page, and the writer turns them back into
// page coordinates. At 90 the shown x runs up the page, so y goes from 100 + 100 = 200 to 400. The
// shown y runs leftwards from the right edge, so x goes from 550 - 180 = 370 to 550 - 100 = 450.
TEST(AddAnnotations, PlacesStampsInTheShownFrameOfThePage) {
  // Crop box 50 100 .. 550 700; shown turned it is 600 × 500. The stamp: x 100, y 100, 200 × 80.
  struct Case {
    int rotate;
    // Width and height change places at 90 and 270: the 200 × 80 stamp takes 80 × 200 on the
    // unturned page.
    const char* rect;
    const char* matrix;  // nullptr: none
  } cases[] = {
      {0, "[ 150 200 350 280 ]", nullptr},
      {90, "[ 370 200 450 400 ]", "[ 0 1 -1 0 0 0 ]"},
      {180, "[ 250 520 450 600 ]", "[ -1 0 0 -1 0 0 ]"},
      {270, "[ 150 400 230 600 ]", "[ 0 -1 1 0 0 0 ]"},
  };
  for (const auto& c : cases) {
    fixtures::TempDir dir;
    PageSpec p;
    p.crop_box = "[50 100 550 700]";
    p.rotate = c.rotate;
    fixtures::write_pdf(dir / "in.pdf", {p});
    write_annotations(dir / "in.pdf", dir / "out.pdf", {stamp(0, 100, 100, 200, 80)});
    auto doc = fixtures::load(dir / "out.pdf");
    auto a = annots(*doc, 0).at(0);
    EXPECT_EQ(rect(a), c.rect) << c.rotate;
    auto form = a.getKey("/AP").getKey("/N").getDict();
    // The matrix only turns the form and has no offset, because a viewer moves the turned box onto
    // /Rect by itself.
    if (c.matrix) {
      EXPECT_EQ(form.getKey("/Matrix").unparse(), c.matrix) << c.rotate;
    } else {
      EXPECT_FALSE(form.hasKey("/Matrix")) << c.rotate;
    }
  }
}

TEST(AddAnnotations, TurnedStampsGetTheTurnedBoxAsRect) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  auto s = stamp(0, 100, 100, 200, 80);
  // This turns the stamp about its own centre, not the page. The centre of 100 100 .. 300 180 is
  // 200 140.
  s.rotation = 90;
  write_annotations(dir / "in.pdf", dir / "out.pdf", {s});
  auto doc = fixtures::load(dir / "out.pdf");
  auto a = annots(*doc, 0).at(0);
  // Turned by 90 the box is 80 wide and 200 high around 200 140: 200 ± 40 gives 160 and 240, 140 ±
  // 100 gives 40 and 240.
  EXPECT_EQ(rect(a), "[ 160 40 240 240 ]");
  // The same box in the form's own coordinates, where the centre is 100 40: 100 ± 40 and 40 ± 100.
  // It differs from /Rect just by the stamp's position, 100 100.
  EXPECT_EQ(a.getKey("/AP").getKey("/N").getDict().getKey("/BBox").unparse(),
            "[ 60 -60 140 140 ]");
}

TEST(AddAnnotations, RefusesStampsOfUnusableSizeOrPosition) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    // Passed as the second stamp, after a good one, which is why the full message in the first
    // case says "stamp 2".
    SaveStamp s;
    // A part of the error text. The other cases check just the end that names the side and its
    // value, or the position.
    const char* message;
  } cases[] = {
      {stamp(0, 0, 0, 0, 10), "Invalid stamp: stamp 2 (\"Approved\") must be more than 0 and at most 14400 points wide (its width is 0)"},
      {stamp(0, 0, 0, -5, 10), "wide (its width is -5)"},
      {stamp(0, 0, 0, 14400.5, 10), "wide (its width is 14400.5)"},
      {stamp(0, 0, 0, 10, 1e300), "high (its height is 1e+300)"},
      {stamp(0, 0, 0, 10, nan), "high (its height is nan)"},
      {stamp(0, inf, 0, 10, 10), "has a position that is not a finite number"},
      {stamp(0, 0, nan, 10, 10), "has a position that is not a finite number"},
  };
  for (const auto& c : cases) {
    QPDF doc;
    doc.emptyPDF();
    doc.addPage(doc.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Page /MediaBox [0 0 200 200] >>")),
                false);
    // The count shows whether the good first stamp left anything behind. Checking each stamp just
    // before adding it would fail here, so the whole list has to be checked first.
    const size_t objects = doc.getAllObjects().size();
    try {
      add_annotations(doc, {stamp(0, 0, 0, 10, 10), c.s});
      ADD_FAILURE() << c.message;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.getAllObjects().size(), objects) << "nothing is added before the refusal";
  }
  // The largest size is allowed.
  QPDF doc;
  doc.emptyPDF();
  // The limit itself, 14400, is allowed, and a position far off the page is no error as long as it
  // is finite. This document has no pages, so the stamp passes the check and is then skipped.
  EXPECT_NO_THROW(add_annotations(doc, {stamp(0, -1e6, 1e6, 14400, 14400)}));
  auto turned = stamp(0, 0, 0, 10, 10);
  turned.rotation = nan;
  // Refused although page 0 does not exist here: the check of the values does not depend on the
  // page being found.
  EXPECT_THROW(add_annotations(doc, {turned}), EngineError);
}

TEST(WriteAnnotations, SourceAsTargetIsReplacedWhole) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "doc.pdf", 3);
  // Source and target are the same path, so the source has to stay readable until the new file is
  // complete.
  write_annotations(dir / "doc.pdf", dir / "doc.pdf", {stamp(1, 10, 10, 100, 40)});
  std::string check;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "doc.pdf", &check)) << check;
  auto doc = fixtures::load(dir / "doc.pdf");
  EXPECT_EQ(doc->getAllPages().size(), 3u);
  EXPECT_EQ(annots(*doc, 1).size(), 1u);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::filesystem::path>{"doc.pdf"});
}

TEST(WriteAnnotations, BadInputFailsToLoadAndWritesNothing) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "good.pdf", 2);
  const std::string good = util::read_file(dir / "good.pdf");
  util::write_file_atomic(dir / "text.pdf", "this is not a PDF at all\n");
  util::write_file_atomic(dir / "empty.pdf", "");
  // The first 60 bytes hold the start of the file but neither the page objects nor the trailer.
  util::write_file_atomic(dir / "truncated.pdf", good.substr(0, 60));
  // This file needs the password "user" to open, and the writer is given none.
  ASSERT_EQ(fixtures::run("qpdf --encrypt user owner 256 -- " + fixtures::quote(dir / "good.pdf") +
                          " " + fixtures::quote(dir / "locked.pdf")),
            0);
  struct Case {
    const char* file;
    const char* reason;  // part of the reader's text
  } cases[] = {
      {"missing.pdf", "No such file"},
      {"text.pdf", ""},
      {"empty.pdf", ""},
      {"truncated.pdf", ""},
      {"locked.pdf", "password"},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so the check below speaks for this case alone.
    util::write_file_atomic(dir / "target.pdf", "old content");
    try {
      write_annotations(dir / c.file, dir / "target.pdf", {stamp(0, 1, 1, 10, 10)});
      ADD_FAILURE() << c.file << " loaded";
    } catch (const EngineError& e) {
      const std::string text = e.what();
      // The prefix tells a failed load from a failed save, which begins with "Failed to save PDF:
      // ".
      EXPECT_TRUE(text.starts_with("Failed to load PDF: ")) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_EQ(util::read_file(dir / "target.pdf"), "old content") << c.file;
  }
  auto names = files_in(dir.path());
  // The six are good, text, empty, truncated, locked and target. missing.pdf must not have been
  // created.
  EXPECT_EQ(names.size(), 6u);  // no temporary file left behind
}

TEST(WriteAnnotations, SourcesThatAreNoRegularFileAreRefusedWithoutWaiting) {
  fixtures::TempDir dir;
  // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.pdf");
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"pipe.pdf", "not a regular file"},  // no writer: reading it would wait for ever
      {"folder.pdf", "Is a directory"},
  };
  for (const auto& c : cases) {
    util::write_file_atomic(dir / "target.pdf", "old content");
    // Runs on a thread of its own so that a blocked open shows up as a failure after ten seconds
    // instead of hanging the whole test run. The lambda uses c and dir by reference, which is
    // sound because get() below waits for it within the same round.
    auto text = std::async(std::launch::async, [&] {
      try {
        write_annotations(dir / c.file, dir / "target.pdf", {stamp(0, 1, 1, 10, 10)});
        return std::string("loaded");
      } catch (const EngineError& e) {
        return std::string(e.what());
      }
    });
    if (text.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << c.file << ": still waiting after 10 s";
      // A writer that comes and goes lets the blocked reader return.
      const int fd = ::open((dir / c.file).c_str(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    }
    const std::string result = text.get();
    // The whole text is compared: prefix, the step that failed, the path and the reason.
    EXPECT_EQ(result, "Failed to load PDF: open " + (dir / c.file).string() + ": " + c.reason);
    EXPECT_EQ(util::read_file(dir / "target.pdf"), "old content") << c.file;
  }
}

TEST(WriteAnnotations, DamagedButRecoverableFilesAreStamped) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "good.pdf", 2);
  std::string bytes = util::read_file(dir / "good.pdf");
  // Break the cross-reference table: qpdf rebuilds it from the objects.
  const auto xref = bytes.rfind("startxref");
  // "startxref" and its newline are ten characters, so this overwrites three characters of the
  // offset behind them. The reader is then sent to a place where no table starts. rfind takes the
  // last such entry, the one a reader goes by.
  bytes.replace(xref + 10, 3, "999");
  util::write_file_atomic(dir / "damaged.pdf", bytes);
  write_annotations(dir / "damaged.pdf", dir / "out.pdf", {stamp(1, 1, 1, 10, 10)});
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
  auto doc = fixtures::load(dir / "out.pdf");
  EXPECT_EQ(doc->getAllPages().size(), 2u);
  EXPECT_EQ(annots(*doc, 1).size(), 1u);
}

TEST(WriteAnnotations, EncryptedFileThatOpensWithoutPasswordStaysEncryptedAndReadable) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf", 2);
  // The ban on printing is a mark that can be looked for in the output: if the stamped file still
  // has it, the permissions were carried over.
  ASSERT_EQ(fixtures::run("qpdf --encrypt '' owner 256 --print=none -- " +
                          fixtures::quote(dir / "plain.pdf") + " " + fixtures::quote(dir / "enc.pdf")),
            0);
  write_annotations(dir / "enc.pdf", dir / "out.pdf", {stamp(0, 10, 10, 100, 40, "Geprüft")});
  std::string out;
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &out)) << out;
  fixtures::run("qpdf --show-encryption " + fixtures::quote(dir / "out.pdf"), &out);
  // Revision 6 belongs to 256-bit encryption, so the output has neither lost its encryption nor
  // changed to a weaker kind.
  EXPECT_NE(out.find("R = 6"), std::string::npos) << out;
  EXPECT_NE(out.find("print low resolution: not allowed"), std::string::npos) << out;
  auto doc = fixtures::load(dir / "out.pdf");
  auto a = annots(*doc, 0).at(0);
  // A reader decrypts the strings of an encrypted file. Had the new text been written in the
  // clear, it would come back garbled.
  EXPECT_EQ(a.getKey("/Contents").getUTF8Value(), "Geprüft");
  // A second, independent reader has to open the file and draw its first page, at a low resolution
  // to keep it quick.
  EXPECT_EQ(fixtures::run("pdftoppm -r 10 -f 1 -l 1 " + fixtures::quote(dir / "out.pdf") + " " +
                          fixtures::quote(dir / "page")),
            0);
}

TEST(WriteAnnotations, SaveFailureLeavesTargetAndNoTemporaryFile) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf");
  try {
    // The source loads, so the error can come from the save alone. The missing folder is not
    // created either, as the listing below shows.
    write_annotations(dir / "in.pdf", dir / "no-such-dir" / "out.pdf", {stamp(0, 1, 1, 10, 10)});
    ADD_FAILURE() << "saved into a missing directory";
  } catch (const EngineError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to save PDF: ")) << e.what();
  }
  EXPECT_EQ(files_in(dir.path()), std::vector<std::filesystem::path>{"in.pdf"});
}

TEST(WriteAnnotations, CrossReferenceStreamInputGetsACrossReferenceStreamUpdate) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf");
  // Objects packed into object streams can be found only through a cross-reference stream, so this
  // option yields one.
  ASSERT_EQ(fixtures::run("qpdf --object-streams=generate " + fixtures::quote(dir / "plain.pdf") +
                          " " + fixtures::quote(dir / "xref.pdf")),
            0);
  // Guards the fixture: without a cross-reference stream in the source the checks below would
  // prove nothing.
  ASSERT_NE(util::read_file(dir / "xref.pdf").find("/XRef"), std::string::npos);
  write_annotations(dir / "xref.pdf", dir / "out.pdf", {stamp(0, 1, 1, 10, 10)});
  const std::string source = util::read_file(dir / "xref.pdf");
  const std::string bytes = util::read_file(dir / "out.pdf");
  // The source stands unchanged at the start of the output, and the changes are appended behind
  // it.
  EXPECT_EQ(bytes.substr(0, source.size()), source);
  // Just the appended part is searched, since the source already contains /XRef and would satisfy
  // the check by itself.
  const std::string update = bytes.substr(source.size());
  EXPECT_NE(update.find("/Type /XRef"), std::string::npos);
  EXPECT_NE(update.find("/Type /ObjStm"), std::string::npos);
  EXPECT_EQ(update.find("\nxref\n"), std::string::npos);
  EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf"));
}

TEST(AddAnnotations, StampsForPagesThatDoNotExistAreSkippedWithANotice) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "in.pdf", 3);
  auto doc = document::load_document(dir / "in.pdf");
  const Notices notices =
      add_annotations(*doc, {stamp(0, 1, 1, 10, 10, "kept"), stamp(5, 1, 1, 10, 10, "Late"),
                             stamp(2, 1, 1, 10, 10, "kept"), stamp(UINT64_MAX, 1, 1, 10, 10, "Far")});
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::StampSkipped);
  EXPECT_EQ(notices[0].text,
            "Stamp 2 (\"Late\") was not added: page 6 does not exist (the document has 3 pages)");
  EXPECT_EQ(notices[1].kind, Notice::Kind::StampSkipped);
  // UINT64_MAX + 1 does not fit into 64 bits. A plain addition would wrap and report page 0.
  EXPECT_EQ(notices[1].text,
            "Stamp 4 (\"Far\") was not added: page 18446744073709551616 does not exist (the "
            "document has 3 pages)");
  EXPECT_EQ(annots(*doc, 0).size(), 1u);
  EXPECT_EQ(annots(*doc, 2).size(), 1u);
  // Every stamp placed: nothing to tell.
  EXPECT_TRUE(add_annotations(*doc, {stamp(1, 1, 1, 10, 10)}).empty());
}

// The writes of both paths, for the tests of what they refuse.
using Write = Notices (*)(const std::filesystem::path&, const std::filesystem::path&,
                          const std::vector<SaveStamp>&);
// One way of writing a file, so that a test can run the same checks on saving and on flattening.
struct WritePath {
  const char* name;
  Write write;
  // The start of the error text when this path fails to save. The target path and the system's
  // reason follow it.
  const char* save_prefix;
};
// The lambdas capture nothing, so they convert to the plain function pointer in WritePath and give
// both paths one signature.
const WritePath kWritePaths[] = {
    {"save",
     [](const std::filesystem::path& in, const std::filesystem::path& out,
        const std::vector<SaveStamp>& stamps) { return write_annotations(in, out, stamps); },
     "Failed to save PDF: "},
    {"flatten",
     [](const std::filesystem::path& in, const std::filesystem::path& out,
        const std::vector<SaveStamp>& stamps) { return flatten::flatten_and_save(in, out, stamps); },
     "Failed to save flattened PDF: "},
};

// Returns the error text, or an empty text when the write succeeds, so a write that should have
// failed shows up in the comparison. Exceptions of other types pass through and fail the test.
std::string error_of(Write write, const std::filesystem::path& in, const std::filesystem::path& out,
                     const std::vector<SaveStamp>& stamps) {
  try {
    write(in, out, stamps);
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

TEST(WriteAnnotations, AFullDiskFailsTheSaveAndLeavesTheSourceWhole) {
  // In place, as the issue was seen: a write cut short must never replace the source.
  for (const auto& path : kWritePaths) {
    SCOPED_TRACE(path.name);
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "doc.pdf", 2);
    const std::string before = util::read_file(dir / "doc.pdf");
    std::string error;
    {
      // The limit holds just for this block. The fixture is written before it and the checks run
      // after it, so neither is cut short.
      fixtures::FileSizeLimit limit(512);  // the output is larger, and fits the write buffer
      error = error_of(path.write, dir / "doc.pdf", dir / "doc.pdf", {stamp(0, 1, 1, 10, 10)});
    }
    EXPECT_EQ(error, std::string(path.save_prefix) + (dir / "doc.pdf").string() + ": File too large");
    EXPECT_EQ(util::read_file(dir / "doc.pdf"), before);
    EXPECT_EQ(files_in(dir.path()), std::vector<std::filesystem::path>{"doc.pdf"});
  }
  // A real full file system, where the test may mount one.
  fixtures::TempDir dir;
  // The document goes in while there is room, and the filler then takes the rest.
  fixtures::SmallFileSystem small(dir / "small", "size=16k");
  // Ends the test as skipped, but the checks with the size limit above have run by then.
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  fixtures::write_blank_pdf(dir / "small" / "doc.pdf", 1);
  const std::string before = util::read_file(dir / "small" / "doc.pdf");
  // Fill the rest of the file system, then stamp in place.
  {
    std::ofstream filler(dir / "small" / "filler");
    const std::string block(1024, 'f');
    // Flushing after each block makes a full disk show at once, which ends the loop.
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  // The filler stays in place, and a refused write leaves doc.pdf as it was, so the second path
  // starts from the same full disk as the first.
  for (const auto& path : kWritePaths) {
    SCOPED_TRACE(path.name);
    const std::string error =
        error_of(path.write, dir / "small" / "doc.pdf", dir / "small" / "doc.pdf",
                 {stamp(0, 1, 1, 300, 300)});
    EXPECT_EQ(error, std::string(path.save_prefix) + (dir / "small" / "doc.pdf").string() +
                         ": No space left on device");
    EXPECT_EQ(util::read_file(dir / "small" / "doc.pdf"), before);
    EXPECT_EQ(files_in(dir / "small"), (std::vector<std::filesystem::path>{"doc.pdf", "filler"}));
  }
}

}  // namespace
}  // namespace pdf_engine::annotate
