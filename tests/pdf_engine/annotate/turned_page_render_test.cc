// A stamp on a page turned by any /Rotate value lands where it was placed on the page as the
// renderer (PDFium) shows it: the writer reads /Rotate exactly as the renderer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/annotate/page_frame.h"
#include "pdf_engine/render/page_image.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::annotate {
namespace {

// A 300 × 200 page whose /Rotate is the PDF number `rotate` as written.
void write_turned_page(const std::filesystem::path& path, const std::string& rotate) {
  fixtures::PageSpec spec;
  spec.width = 300;
  spec.height = 200;
  fixtures::write_pdf(path.string() + ".plain", {spec});
  auto doc = fixtures::load(path.string() + ".plain");
  QPDFObjectHandle page = doc->getAllPages().at(0);
  page.replaceKey("/Rotate", QPDFObjectHandle::parse(rotate));
  QPDFWriter w(*doc, path.c_str());
  w.setStaticID(true);
  w.write();
}

// Dark pixels in the square of side 20 around (x, y) of the rendered page.
long dark_near(const util::Pixels& p, int x, int y) {
  long n = 0;
  for (int j = y - 10; j < y + 10; ++j) {
    for (int i = x - 10; i < x + 10; ++i) {
      if (i < 0 || j < 0 || i >= p.width || j >= p.height) continue;
      const auto* px = reinterpret_cast<const unsigned char*>(p.data.data()) +
                       (static_cast<size_t>(j) * p.width + i) * p.channels;
      if (px[0] < 100 && px[1] < 100 && px[2] < 100) ++n;
    }
  }
  return n;
}

TEST(TurnedPages, StampsLandWhereTheRendererShowsThemForEveryRotateValue) {
  const char* values[] = {"0",   "90",  "135",  "180",  "225",        "270",
                          "315", "-45", "-90",  "-135", "450",        "45",
                          "90.7", "359.9", "-0.5", "2147483647", "1000000000000000000000000000000.0", "4294967386", "-2147483648"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    fixtures::TempDir dir;
    write_turned_page(dir / "in.pdf", value);
    const PageFrame frame = page_frame(fixtures::load(dir / "in.pdf")->getAllPages().at(0));
    const bool sideways = frame.rotate == 90 || frame.rotate == 270;
    const double shown_w = sideways ? 200 : 300, shown_h = sideways ? 300 : 200;

    // A black 40 × 40 square in the top-left corner of the page as shown.
    model::SaveStamp s;
    s.template_id = "mark";
    s.template_name = "Mark";
    s.x = 0;
    s.y = shown_h - 40;
    s.width = 40;
    s.height = 40;
    model::Rect box;
    box.w = 40;
    box.h = 40;
    box.fill = "#000000";
    s.elements = std::vector<model::StampElement>{box};
    write_annotations(dir / "in.pdf", dir / "out.pdf", {s});

    const auto png = util::base64_decode(render::render_page(dir / "out.pdf", 0, 1));
    ASSERT_TRUE(png);
    const util::Pixels page = util::decode_image(*png);
    // The renderer turns the page as the frame says...
    EXPECT_EQ(page.width, shown_w);
    EXPECT_EQ(page.height, shown_h);
    // ...and the stamp is in the top-left corner, not in another one.
    EXPECT_GT(dark_near(page, 20, 20), 300);
    EXPECT_EQ(dark_near(page, page.width - 20, 20), 0);
    EXPECT_EQ(dark_near(page, 20, page.height - 20), 0);
    EXPECT_EQ(dark_near(page, page.width - 20, page.height - 20), 0);
  }
}

TEST(TurnedPages, ShownRotationKeepsWholeQuarterTurns) {
  struct Case {
    const char* rotate;
    int shown;
  } cases[] = {
      {"0", 0},      {"90", 90},     {"135", 90},   {"179", 90},     {"180", 180}, {"359", 270},
      {"360", 0},    {"450", 90},    {"45", 0},     {"-45", 0},      {"-90", 270}, {"-135", 270},
      {"90.0", 90},  {"90.7", 90},   {"-180.0", 180}, {"89.99", 0}, {"(90)", 0},  {"/R90", 0},
      {"null", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_rotation(QPDFObjectHandle::parse(c.rotate)), c.shown) << c.rotate;
  }
}

}  // namespace
}  // namespace pdf_engine::annotate
