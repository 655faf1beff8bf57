// An image drawn larger than its pixels is smoothed, in the saved PDF as on screen (the web view
// smooths an enlarged image): the image and its soft mask say /Interpolate true, and PDFium,
// poppler and MuPDF blend neighbouring pixels instead of drawing square blocks of them (PDFium
// and MuPDF about the pixels' centres, as the web view does).
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>
#include <string_view>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/renderers.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::annotate {
namespace {

using namespace model;

// A 2 × 1 PNG from two RGBA pixels.
std::string two_pixels(const std::string& left, const std::string& right) {
  return util::encode_png(util::Pixels{2, 1, 4, left + right});
}

// The stamp's image stands at (110..210, 222..262) of the page drawn at one pixel a point: the
// stamp's top-left corner is (100, 792 − 580), the image 10 points in and 100 × 40 points large,
// each source pixel 50 points wide.
SaveStamp image_stamp(const std::string& png) {
  SaveStamp s;
  s.template_id = "t";
  s.template_name = "Image";
  s.x = 100;
  s.y = 500;
  s.width = 200;
  s.height = 80;
  s.elements = std::vector<StampElement>{
      Image{10, 10, 100, 40, "data:image/png;base64," + util::base64_encode(png), {}, {}}};
  return s;
}

struct Renderer {
  const char* name;
  std::function<fixtures::Raster(const std::filesystem::path&, const fixtures::TempDir&)> draw;
  // Whether it blends about the source pixels' centres, as the web view does (poppler's
  // blend runs half a source pixel to the left: from the left pixel's left edge).
  bool centred;
};

TEST(ImageSmoothing, EnlargedImagesAreBlendedByEveryRenderer) {
  const std::string red("\xff\x00\x00\xff", 4), blue("\x00\x00\xff\xff", 4),
      clear_red("\xff\x00\x00\x00", 4);
  struct Case {
    const char* name;
    std::string png;
    // The colour halfway between the two pixels' centres, and the two pixels' own colours
    // at their centres (a quarter and three quarters of the way across).
    int mid[3], left[3], right[3];
  } cases[] = {
      {"colour", two_pixels(red, blue), {128, 0, 128}, {255, 0, 0}, {0, 0, 255}},
      {"soft mask", two_pixels(red, clear_red), {255, 128, 128}, {255, 0, 0}, {255, 255, 255}},
  };
  const Renderer renderers[] = {
      {"poppler", [](const auto& pdf, const auto&) { return fixtures::render(pdf); }, false},
      {"MuPDF", fixtures::render_mupdf, true},
      {"PDFium", fixtures::render_pdfium, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    fixtures::write_blank_pdf(dir / "in.pdf", 1);
    write_annotations(dir / "in.pdf", dir / "out.pdf", {image_stamp(c.png)});

    // The image, and its mask if it has one, ask to be smoothed.
    QPDF pdf;
    pdf.processFile((dir / "out.pdf").string().c_str());
    auto annot = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Annots").getArrayItem(0);
    auto image = annot.getKey("/AP").getKey("/N").getDict().getKey("/Resources").getKey("/XObject").getKey("/Im1");
    ASSERT_TRUE(image.isStream());
    EXPECT_TRUE(image.getDict().getKey("/Interpolate").isBool() &&
                image.getDict().getKey("/Interpolate").getBoolValue());
    auto mask = image.getDict().getKey("/SMask");
    if (std::string_view(c.name) == "soft mask") ASSERT_TRUE(mask.isStream());
    if (mask.isStream()) EXPECT_TRUE(mask.getDict().getKey("/Interpolate").getBoolValue());

    for (const Renderer& r : renderers) {
      SCOPED_TRACE(r.name);
      const fixtures::Raster page = r.draw(dir / "out.pdf", dir);
      ASSERT_EQ(page.width, 612);
      auto near = [&](int x, const int want[3], int tolerance) {
        const uint8_t* p = page.at(x, 242);
        for (int i = 0; i < 3; ++i) {
          if (std::abs(int(p[i]) - want[i]) > tolerance) return false;
        }
        return true;
      };
      // Drawn as two blocks, every pixel of the image's row is one pixel's colour or the
      // other's (a pixel at the seam at most); smoothed, the 50 points between the centres
      // of the two pixels pass through their blend.
      int between = 0;
      for (int x = 111; x < 210; ++x) between += !near(x, c.left, 40) && !near(x, c.right, 40);
      EXPECT_GT(between, 20);
      if (r.centred) {
        EXPECT_TRUE(near(135, c.left, 40));
        EXPECT_TRUE(near(160, c.mid, 40));
        EXPECT_TRUE(near(185, c.right, 40));
      }
    }
  }
}

}  // namespace
}  // namespace pdf_engine::annotate
