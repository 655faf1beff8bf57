// Describing documents and page images as the commands give them.
#include "commands/pages.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include "commands/passwords.h"
#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/error.h"
#include "pdf_engine/model/json.h"
#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/image.h"

namespace pages = commands::pages;
namespace fs = std::filesystem;

namespace {

// Turns the Base64 text of a page image back into pixels so that tests can measure it. Text that
// does not decode throws, which ends the test instead of letting it measure an empty image.
util::Pixels decode(const std::string& base64) {
  const auto png = util::base64_decode(base64);
  if (!png) throw std::runtime_error("not Base64");
  return util::decode_image(*png);
}

// A copy of `source` whose interactive form says it is signed (/SigFlags 3).
void write_signed(const fs::path& source, const fs::path& target) {
  auto doc = fixtures::load(source);
  // The form has no signature field at all, so a document counts as signed here on the flags
  // alone. The change is made in memory and written to the target, which leaves the source file as
  // it was.
  doc->getRoot().replaceKey("/AcroForm", QPDFObjectHandle::parse("<< /Fields [] /SigFlags 3 >>"));
  QPDFWriter w(*doc, target.c_str());
  w.write();
}

// A 200 x 200 point page with an interactive form: a push button whose appearance is a blue
// square at (20, 120)-(80, 180), and a text field at (20, 20)-(180, 60) filled with "WWWW"
// and no appearance of its own (the form environment makes one from the value).
void write_form(const fs::path& target) {
  QPDF doc;
  doc.emptyPDF();
  // The page is made an indirect object because both widgets point back at it through /P.
  auto page = doc.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, ""));
  // The square is drawn from the form's own origin. Its /BBox is 60 by 60, the same size as the
  // button's /Rect, so it lands on the page unscaled with its lower left corner at (20, 120).
  auto look = QPDFObjectHandle::newStream(&doc, "0 0 1 rg 0 0 60 60 re f\n");
  look.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  look.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  look.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 60 60]"));
  // /Ff 65536 is bit 17, the flag that makes a button field a push button, and /F 4 is the print
  // flag of the annotation.
  auto button = doc.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (button) /F 4 "
      "/Rect [20 120 80 180] >>"));
  button.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
  // getKey gives a handle to the same dictionary that was just stored, so setting /N through it
  // changes the button itself. The empty /AP has to be there first.
  button.getKey("/AP").replaceKey("/N", look);
  auto text = doc.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (WWWW) /F 4 "
      "/DA (/Helv 24 Tf 0 g) /Rect [20 20 180 60] >>"));
  button.replaceKey("/P", page);
  text.replaceKey("/P", page);
  page.replaceKey("/Annots", QPDFObjectHandle::newArray({button, text}));
  doc.addPage(page, true);
  // The text field's /DA names the font /Helv, and this /DR is where that name is resolved when an
  // appearance is made from the value.
  auto form = QPDFObjectHandle::parse(
      "<< /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font "
      "/Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >> >>");
  // The same two indirect objects stand in the page's /Annots and in the form's /Fields: each is
  // field and widget in one dictionary, and both lists must refer to it.
  form.replaceKey("/Fields", QPDFObjectHandle::newArray({button, text}));
  doc.getRoot().replaceKey("/AcroForm", form);
  QPDFWriter w(doc, target.c_str());
  // A fixed file identifier keeps the output from differing between runs.
  w.setStaticID(true);
  w.write();
}

// Pixels of `image` inside the box (in points, y upward, on a page `page_height` high, drawn
// at `scale`) for which `test` holds.
template <typename Test>
long count_pixels(const util::Pixels& image, double scale, double page_height, double x0,
                  double y0, double x1, double y1, Test test) {
  long n = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(image.data.data());
  // Image rows run downward while the box is given upward, so the top edge y1 gives the first row.
  // For the box (20, 20)-(180, 60) on a page 200 high at scale 2, the rows are 280 to 359 and the
  // columns 40 to 359.
  for (int y = static_cast<int>((page_height - y1) * scale); y < (page_height - y0) * scale; ++y) {
    for (int x = static_cast<int>(x0 * scale); x < x1 * scale; ++x) {
      // Parts of the box beyond the image are skipped, so a box that is too large lowers the count
      // rather than reading past the data.
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      // Rows are taken as tightly packed, and three channels are read, so the image needs at least
      // three per pixel.
      const unsigned char* p = data + (static_cast<size_t>(y) * image.width + x) * image.channels;
      if (test(p[0], p[1], p[2])) ++n;
    }
  }
  return n;
}

// Gives the message of the EngineError that the call throws, or an empty string when it returns,
// so comparing with an expected message also fails if nothing was thrown. Other exception types
// pass through to the test.
template <typename F>
std::string error_of(F&& call) {
  try {
    call();
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(DescribeDocument, PagesInOrderWithSinglePrecisionSizes) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "a.pdf", {{612, 792}, {595.276, 841.89}});
  const auto info = pages::describe_document((dir / "a.pdf").string());
  EXPECT_EQ(info.path, (dir / "a.pdf").string());
  EXPECT_EQ(info.page_count, 2u);
  // Fatal on purpose: the lines below index both pages and must not run on a shorter list.
  ASSERT_EQ(info.pages.size(), 2u);
  EXPECT_EQ(info.pages[0], (pdf_engine::model::PageInfo{0, 612, 792}));
  EXPECT_EQ(info.pages[1].index, 1u);
  // 595.276 has no exact binary form, so the expected value is the float widened to a double. The
  // plain double 595.276 would differ, and EXPECT_EQ allows no tolerance.
  EXPECT_EQ(info.pages[1].width, static_cast<double>(595.276f));
  EXPECT_EQ(info.pages[1].height, 841.8900146484375);
  EXPECT_FALSE(info.has_digital_signatures);
}

TEST(DescribeDocument, ZeroPages) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "none.pdf", {});
  const auto info = pages::describe_document((dir / "none.pdf").string());
  EXPECT_EQ(info.page_count, 0u);
  EXPECT_TRUE(info.pages.empty());
  // The whole text is compared, so the order of the keys and the empty lists written as [] are
  // part of what is checked.
  EXPECT_EQ(pdf_engine::model::to_json(info),
            "{\"path\":\"" + (dir / "none.pdf").string() +
                "\",\"page_count\":0,\"pages\":[],\"has_digital_signatures\":false,"
                "\"stamps_break_certification\":false,\"save_rewrites_file\":false,\"stamps\":[]}");
}

TEST(DescribeDocument, SignedDocumentStillListsItsPages) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf", 3);
  write_signed(dir / "plain.pdf", dir / "signed.pdf");
  const auto info = pages::describe_document((dir / "signed.pdf").string());
  EXPECT_TRUE(info.has_digital_signatures);
  EXPECT_EQ(info.page_count, 3u);
}

// The signature answer comes from the same load as what saving will do, and still comes when
// that load refuses the file (no pages) or needs the password typed for it.
TEST(DescribeDocument, SignatureAnswerInEveryCase) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf", 3);
  fixtures::write_pdf(dir / "empty.pdf", {});
  write_signed(dir / "plain.pdf", dir / "signed.pdf");
  write_signed(dir / "empty.pdf", dir / "signed-empty.pdf");
  ASSERT_EQ(fixtures::run("qpdf --encrypt secret owner 256 -- " + fixtures::quote(dir / "signed.pdf") +
                          " " + fixtures::quote(dir / "signed-locked.pdf")),
            0);
  // The password is stored under the path string, so it has to be built the same way as the one
  // passed to describe_document below.
  commands::passwords::remember((dir / "signed-locked.pdf").string(), "secret");
  struct Case {
    const char* file;
    bool is_signed;
    uint64_t pages;
  };
  for (const Case& c : {Case{"plain.pdf", false, 3}, Case{"signed.pdf", true, 3},
                        Case{"signed-empty.pdf", true, 0}, Case{"empty.pdf", false, 0},
                        Case{"signed-locked.pdf", true, 3}}) {
    const auto info = pages::describe_document((dir / c.file).string());
    EXPECT_EQ(info.has_digital_signatures, c.is_signed) << c.file;
    EXPECT_EQ(info.page_count, c.pages) << c.file;
  }
  // The remembered password outlives this test's objects, so it is dropped here rather than left
  // for later tests.
  commands::passwords::forget((dir / "signed-locked.pdf").string());
}

// What saving will do: the stamps written before, a certification that forbids stamps, a file
// that cannot take an update.
TEST(DescribeDocument, TellsWhatSavingWillDo) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf", 2);
  pdf_engine::model::SaveStamp a;
  a.template_id = "paid";
  a.template_name = "Paid";
  a.x = 10;
  a.y = 20;
  a.width = 100;
  a.height = 40;
  // The second stamp differs from the first only in its page and its fields, so the comparison at
  // the end also shows that each stamp keeps its own.
  auto b = a;
  b.page_index = 1;
  b.fields = {{"by", "me"}};
  pdf_engine::annotate::write_annotations(dir / "plain.pdf", dir / "stamped.pdf", {a, b});
  // Writes a copy of the plain file whose catalog carries a certification with the given
  // parameters. /P 1 allows no changes, /P 3 allows annotations, and a missing /P means 2, which
  // allows filling in forms but not adding annotations. That is why p2.pdf is expected to forbid
  // stamps.
  auto certified = [&](const std::string& name, const std::string& params) {
    auto doc = fixtures::load(dir / "plain.pdf");
    doc->getRoot().replaceKey(
        "/Perms", QPDFObjectHandle::parse("<< /DocMDP << /Type /Sig /Reference [<< /Type /SigRef "
                                          "/TransformMethod /DocMDP " + params + " >>] >> >>"));
    QPDFWriter w(*doc, (dir / name).c_str());
    w.write();
  };
  certified("p1.pdf", "/TransformParams << /P 1 >>");
  certified("p2.pdf", "");
  certified("p3.pdf", "/TransformParams << /P 3 /V /1.2 >>");
  ASSERT_EQ(fixtures::run("qpdf --encrypt '' owner 256 -- " + fixtures::quote(dir / "plain.pdf") + " " +
                          fixtures::quote(dir / "encrypted.pdf")),
            0);
  // A cross-reference the reader has to rebuild: the save cannot add an update to it.
  std::string damaged = util::read_file(dir / "plain.pdf");
  // The last startxref is the one a reader starts from. Adding 10 skips its nine letters and the
  // line end, so the first three digits of the offset become 999 while the file keeps its length.
  damaged.replace(damaged.rfind("startxref") + 10, 3, "999");
  util::write_file_atomic(dir / "damaged.pdf", damaged);
  struct Case {
    const char* file;
    bool forbids, rewrites;
    size_t stamps;
  } cases[] = {
      {"plain.pdf", false, false, 0}, {"stamped.pdf", false, false, 2}, {"p1.pdf", true, false, 0},
      {"p2.pdf", true, false, 0},     {"p3.pdf", false, false, 0},      {"encrypted.pdf", false, false, 0},
      {"damaged.pdf", false, true, 0},
  };
  for (const auto& c : cases) {
    const auto info = pages::describe_document((dir / c.file).string());
    EXPECT_EQ(info.stamps_break_certification, c.forbids) << c.file;
    EXPECT_EQ(info.save_rewrites_file, c.rewrites) << c.file;
    EXPECT_EQ(info.stamps.size(), c.stamps) << c.file;
  }
  auto read = pages::describe_document((dir / "stamped.pdf").string()).stamps;
  for (auto& s : read) {  // each names the annotation it was read from
    EXPECT_TRUE(s.annotation && s.annotation->ends_with(" 0 R")) << s.template_name;
    // The stamps were written without an annotation reference, so the one filled in by reading is
    // cleared before the lists are compared.
    s.annotation.reset();
  }
  EXPECT_EQ(read, (std::vector<pdf_engine::model::SaveStamp>{a, b}));
}

TEST(DescribeDocument, RelativePathIsKeptAsGiven) {
  // The tests run from the repository root; a path relative to it is opened and returned as is.
  const fs::path dir = "build-pages-test-tmp";
  fs::create_directories(dir);
  fixtures::write_blank_pdf(dir / "rel.pdf");
  const auto info = pages::describe_document("build-pages-test-tmp/rel.pdf");
  // The folder is removed before the checks; info already holds what they need.
  fs::remove_all(dir);
  EXPECT_EQ(info.path, "build-pages-test-tmp/rel.pdf");
  EXPECT_EQ(info.page_count, 1u);
}

TEST(PageImages, ScaleTwoAndThumbnail) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  const std::string path = (dir / "a.pdf").string();
  const auto big = decode(pages::get_page(path, 1, 2));
  // A blank page is 612 by 792 points, so scale 2 gives 1224 by 1584. The thumbnail's 122 by 158
  // comes from 122.4 and 158.4 at scale 0.2.
  EXPECT_EQ(big.width, 1224);
  EXPECT_EQ(big.height, 1584);
  const std::string thumbnail = pages::get_thumbnail(path, 1);
  const auto small = decode(thumbnail);
  EXPECT_EQ(small.width, 122);
  EXPECT_EQ(small.height, 158);
  EXPECT_EQ(pages::get_page(path, 1, 0.2), thumbnail);
}

TEST(PageImages, IndexEqualToThePageCountFails) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  const std::string path = (dir / "a.pdf").string();
  // Indexes start at 0, so a two-page file has pages 0 and 1, and the message repeats the index as
  // it was asked for.
  const std::string text = "Failed to get page 2: Page not found or content error";
  EXPECT_EQ(error_of([&] { pages::get_page(path, 2, 1); }), text);
  EXPECT_EQ(error_of([&] { pages::get_thumbnail(path, 2); }), text);
}

TEST(PageImages, OpenFailures) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf");
  ASSERT_EQ(fixtures::run("qpdf --encrypt secret owner 256 -- " + fixtures::quote(dir / "plain.pdf") +
                          " " + fixtures::quote(dir / "locked.pdf")),
            0);
  const std::string locked = (dir / "locked.pdf").string();
  const std::string password = "Failed to open PDF: Password required or incorrect password";
  // No password was remembered for this path, so all three commands must give the same message.
  EXPECT_EQ(error_of([&] { pages::describe_document(locked); }), password);
  EXPECT_EQ(error_of([&] { pages::get_page(locked, 0, 1); }), password);
  EXPECT_EQ(error_of([&] { pages::get_thumbnail(locked, 0); }), password);
  const std::string missing = (dir / "missing.pdf").string();
  EXPECT_EQ(error_of([&] { pages::describe_document(missing); }),
            "Failed to open PDF: No such file or directory");
}

TEST(PageImages, MissingLibraryFromEveryCommand) {
  // From an empty working directory neither lib/ folder exists, and the test executable's
  // directory holds no library.
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf");
  const std::string path = (dir / "a.pdf").string();
  const fs::path previous = fs::current_path();
  fs::create_directory(dir / "cwd");
  fs::current_path(dir / "cwd");
  // The three messages are collected first and compared only after the working directory is
  // restored. It belongs to the whole process, and other tests find the library relative to it.
  const std::string describe = error_of([&] { pages::describe_document(path); });
  const std::string page = error_of([&] { pages::get_page(path, 0, 1); });
  const std::string thumbnail = error_of([&] { pages::get_thumbnail(path, 0); });
  fs::current_path(previous);
  const std::string text =
      "Could not find PDFium library. Place libpdfium.so (Linux), libpdfium.dylib (macOS) or "
      "pdfium.dll (Windows) in lib/";
  EXPECT_EQ(describe, text);
  EXPECT_EQ(page, text);
  EXPECT_EQ(thumbnail, text);
}

TEST(PageImages, FormFieldsAreDrawnInPagesAndThumbnails) {
  fixtures::TempDir dir;
  write_form(dir / "form.pdf");
  const std::string path = (dir / "form.pdf").string();
  const auto blue = [](int r, int g, int b) { return b > 200 && r < 80 && g < 80; };
  // Ink must be dark in all three channels, so the blue of the button does not count as ink.
  const auto ink = [](int r, int g, int b) { return r < 200 && g < 200 && b < 200; };
  struct Case {
    const char* what;
    double scale;
    std::string image;
  };
  const Case cases[] = {{"page at 1", 1, pages::get_page(path, 0, 1)},
                        {"page at 2", 2, pages::get_page(path, 0, 2)},
                        {"thumbnail", pages::kThumbnailScale, pages::get_thumbnail(path, 0)}};
  for (const Case& c : cases) {
    const auto image = decode(c.image);
    const double area = c.scale * c.scale;
    // The button's appearance fills its square; the text field shows its value in ink.
    EXPECT_GT(count_pixels(image, c.scale, 200, 25, 125, 75, 175, blue), 0.8 * 50 * 50 * area)
        << c.what;
    // Letters cover little of their field, so the bound is low: more than 128 of 6400 pixels at
    // scale 1.
    EXPECT_GT(count_pixels(image, c.scale, 200, 20, 20, 180, 60, ink), 0.02 * 160 * 40 * area)
        << c.what;
    // Nothing is drawn outside the two fields.
    EXPECT_EQ(count_pixels(image, c.scale, 200, 100, 100, 200, 200, ink), 0) << c.what;
  }
}
