// flatten_and_save from file to file: stamps added by the annotation writer, flattened, and
// written through the same safe path as a plain save.
#include "pdf_engine/flatten/flatten.h"

#include <fstream>

#include <gtest/gtest.h>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/error.h"
#include "pdf_engine/flatten/pdf_fixture.h"
#include "util/atomic_file.h"

namespace pdf_engine::flatten {
namespace {

using vm_test::PdfBuilder;
using fixtures::TempDir;

// The grey square covers 20 to 80 both ways and the text starts at y 260, so a stamp at (100, 130)
// of the default size, which ends at (250, 170), touches neither.
constexpr const char* kPageContent =
    "0.5 g 20 20 60 60 re f BT 0 g /F1 18 Tf 20 260 Td (Hello Vellumark) Tj ET";

// A page whose F1 is Courier, as a stamp's own F1 (Helvetica-Bold) must not replace it.
QPDFObjectHandle courier_page(PdfBuilder& b, const std::string& extra_page_entries = "") {
  auto courier = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  auto page = b.add_page(kPageContent, "<< /Font << /F1 " + courier.unparse() + " >> >>");
  if (!extra_page_entries.empty()) {
    for (auto& [key, value] : b.parse(extra_page_entries).getDictAsMap()) page.replaceKey(key, value);
  }
  return page;
}

model::SaveStamp stamp(double x, double y, double width = 150, double height = 40,
                       uint64_t page_index = 0) {
  model::SaveStamp s;
  s.template_id = "approved";
  s.template_name = "APPROVED";
  s.page_index = page_index;
  s.x = x;
  s.y = y;
  s.width = width;
  s.height = height;
  return s;
}

void expect_qpdf_check_passes(const std::filesystem::path& pdf) {
  std::string output;
  EXPECT_TRUE(fixtures::qpdf_check(pdf, &output)) << output;
}

TEST(FlattenAndSave, DrawsStampsAsTheSavedAnnotationsShowThem) {
  struct Case {
    const char* name;
    std::string page_entries;
    std::vector<model::SaveStamp> stamps;
  };
  // Both stamps of the second case share one position, so they overlap and the order in which they
  // are drawn matters too.
  auto turned = stamp(100, 130);
  turned.rotation = 30;
  const Case cases[] = {
      {"one stamp", "", {stamp(100, 130)}},
      {"two stamps, one turned", "", {stamp(100, 130), turned}},
      {"page turned a quarter", "<< /Rotate 90 >>", {stamp(40, 100)}},
      {"page turned upside down with a crop box", "<< /Rotate 180 /CropBox [10 10 290 290] >>",
       {stamp(40, 100)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PdfBuilder b;
    courier_page(b, c.page_entries);
    b.write(dir / "in.pdf");
    // Both outputs are made from the same untouched source, so the annotated file serves as the
    // reference for the flattened one.
    annotate::write_annotations(dir / "in.pdf", dir / "annotated.pdf", c.stamps);
    flatten_and_save(dir / "in.pdf", dir / "flat.pdf", c.stamps);

    auto flat = vm_test::render(dir / "flat.pdf");
    EXPECT_LE(vm_test::count_different(vm_test::render(dir / "annotated.pdf"), flat), 6);
    // Agreement with the annotated file alone would also hold if neither showed a stamp, so the
    // flattened page must differ clearly from the source.
    EXPECT_GT(vm_test::count_different(vm_test::render(dir / "in.pdf"), flat), 200);
    expect_qpdf_check_passes(dir / "flat.pdf");
    auto doc = fixtures::load(dir / "flat.pdf");
    // The source page has no annotations of its own, so the key has to be gone, not left behind
    // with an empty array.
    EXPECT_FALSE(vm_test::page_of(*doc, 0).hasKey("/Annots"));
  }
}

TEST(FlattenAndSave, FlattensStampsTheSourceHadAndKeepsItsLink) {
  TempDir dir;
  PdfBuilder b;
  auto page = courier_page(b);
  auto link = b.add("<< /Type /Annot /Subtype /Link /Rect [20 200 120 220] /Border [0 0 0] "
                    "/A << /S /URI /URI (https://example.org/) >> >>");
  // This sets the whole array, so it has to come before add_stamp; afterwards it would throw the
  // stamp away.
  page.replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
  b.add_stamp(page, "[150 20 270 60]", b.form("0 0 1 rg 0 0 120 40 re f", "[0 0 120 40]"));
  b.write(dir / "in.pdf");
  flatten_and_save(dir / "in.pdf", dir / "flat.pdf", {stamp(100, 130)});

  auto doc = fixtures::load(dir / "flat.pdf");
  auto annots = vm_test::page_of(*doc, 0).getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/A").getKey("/URI").getStringValue(), "https://example.org/");
  // The box encloses both stamps: the old one spans 150 to 270 by 20 to 60, the new one 100 to 250
  // by 130 to 170, together 100 to 270 by 20 to 170. The link has no border, so it adds no pixels.
  auto d = vm_test::compare(vm_test::render(dir / "in.pdf", 1, false, true), vm_test::render(dir / "flat.pdf"),
                            {100, 20, 270, 170}, 300);
  EXPECT_EQ(d.outside, 0);
}

TEST(FlattenAndSave, WritesAClassicCrossReferenceTable) {
  TempDir dir;
  PdfBuilder b;
  courier_page(b);
  // Object streams need a cross-reference stream, whose dictionary doubles as the trailer. The
  // assertion below makes sure that the source really brings those stream entries along.
  b.write(dir / "in.pdf", /*object_streams=*/true);
  ASSERT_EQ(fixtures::load(dir / "in.pdf")->getTrailer().getKey("/Type").getName(), "/XRef");

  flatten_and_save(dir / "in.pdf", dir / "flat.pdf", {stamp(100, 130)});
  auto doc = fixtures::load(dir / "flat.pdf");
  for (const char* key : {"/Type", "/W", "/Index", "/Filter", "/DecodeParms", "/Length", "/Prev", "/XRefStm"}) {
    EXPECT_FALSE(doc->getTrailer().hasKey(key)) << key;
  }
  // qpdf reads both kinds of cross-reference alike, so only the raw bytes show which was written.
  // The newline before "xref" keeps "startxref" from matching.
  std::string bytes = util::read_file(dir / "flat.pdf");
  EXPECT_NE(bytes.find("\nxref\n0 "), std::string::npos);
  EXPECT_NE(bytes.find("\ntrailer"), std::string::npos);
  // A classic table cannot point at objects inside object streams, so none may be left.
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
  expect_qpdf_check_passes(dir / "flat.pdf");
}

TEST(FlattenAndSave, WithoutStampsRewritesThePagesAsTheyAre) {
  TempDir dir;
  PdfBuilder b;
  auto page = courier_page(b);
  // A note is not a stamp, so flattening must leave it in place.
  page.replaceKey("/Annots", QPDFObjectHandle::newArray(
                                 {b.add("<< /Type /Annot /Subtype /Text /Rect [1 1 20 20] >>")}));
  b.write(dir / "in.pdf", /*object_streams=*/true);

  flatten_and_save(dir / "in.pdf", dir / "flat.pdf", {});
  annotate::write_annotations(dir / "in.pdf", dir / "saved.pdf", {});
  // A plain save with nothing to add is a copy; flattening still writes one clean revision.
  EXPECT_EQ(util::read_file(dir / "saved.pdf"), util::read_file(dir / "in.pdf"));
  EXPECT_EQ(util::read_file(dir / "flat.pdf").find("/ObjStm"), std::string::npos);

  auto in = fixtures::load(dir / "in.pdf");
  auto out = fixtures::load(dir / "flat.pdf");
  auto in_page = QPDFPageObjectHelper(vm_test::page_of(*in, 0));
  auto out_page = QPDFPageObjectHelper(vm_test::page_of(*out, 0));
  EXPECT_EQ(out_page.getObjectHandle().getKey("/Annots").getArrayNItems(), 1);
  // The decoded sizes are compared, since the two files may compress the same content differently.
  EXPECT_EQ(in_page.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized)->getSize(),
            out_page.getObjectHandle().getKey("/Contents").getStreamData(qpdf_dl_generalized)->getSize());
  EXPECT_EQ(vm_test::count_different(vm_test::render(dir / "in.pdf"), vm_test::render(dir / "flat.pdf")), 0);
}

TEST(FlattenAndSave, FailsWithoutTouchingTheTarget) {
  TempDir dir;
  PdfBuilder b;
  courier_page(b);
  b.write(dir / "in.pdf");
  std::ofstream(dir / "not.pdf") << "plain text";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is used.
  std::ofstream(dir / "target.pdf") << "old content";
  struct Case {
    const char* name;
    std::filesystem::path source, target;
    std::vector<model::SaveStamp> stamps;
    std::string prefix;
  } cases[] = {
      {"source is no PDF", dir / "not.pdf", dir / "target.pdf", {stamp(1, 1)}, "Failed to load PDF: "},
      {"source missing", dir / "missing.pdf", dir / "target.pdf", {}, "Failed to load PDF: "},
      {"stamp of no width", dir / "in.pdf", dir / "target.pdf", {stamp(1, 1, 0, 40)}, "Invalid stamp: "},
      {"target directory missing", dir / "in.pdf", dir / "no" / "such" / "out.pdf", {stamp(1, 1)},
       "Failed to save flattened PDF: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      flatten_and_save(c.source, c.target, c.stamps);
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      // The prefix tells which stage refused: loading, checking the stamps or writing.
      EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << e.what();
    }
    EXPECT_EQ(util::read_file(dir / "target.pdf"), "old content");
  }
  std::vector<std::string> left;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // No temporary file may stay behind, and the missing target directory must not have been
  // created. The names are sorted because a directory is listed in no fixed order.
  EXPECT_EQ(left, (std::vector<std::string>{"in.pdf", "not.pdf", "target.pdf"}));
}

TEST(FlattenAndSave, MayReplaceItsOwnSource) {
  TempDir dir;
  PdfBuilder b;
  courier_page(b);
  b.write(dir / "doc.pdf");
  // Pages are read from the source when they are used, so writing straight over it could destroy
  // content not yet copied.
  flatten_and_save(dir / "doc.pdf", dir / "doc.pdf", {stamp(100, 130)});
  expect_qpdf_check_passes(dir / "doc.pdf");
  // The loaded document is a temporary that lives until the end of this expression, so the page
  // handle must not be kept any longer.
  EXPECT_FALSE(vm_test::page_of(*fixtures::load(dir / "doc.pdf"), 0).hasKey("/Annots"));
}

}  // namespace
}  // namespace pdf_engine::flatten
