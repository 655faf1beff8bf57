// Page images without this program's own stamp annotations: those are left out when asked,
// other annotations are drawn as always, and the document is left as it was for the next image.
#include "pdf_engine/render/hidden_annotations.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/render/document_cache.h"
#include "fixtures/page_pixels.h"
#include "util/base64.h"
#include "util/image.h"

namespace render = pdf_engine::render;
namespace fs = std::filesystem;

namespace {

using fixtures::colour_at;
const auto decode = fixtures::decode_page_image;

// A 200 x 200 point page with three annotations, each a filled square: ours in red at the
// lower left (flags `own_flags`), another program's in blue at the upper right, and ours
// again, already hidden, in green in the middle.
void write_page(const fs::path& path, int own_flags) {
  QPDF doc;
  doc.emptyPDF();
  auto square = [&](const std::string& rect, const std::string& rgb, const std::string& extra) {
    auto form = QPDFObjectHandle::newStream(&doc, rgb + " rg 0 0 40 40 re f");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 40 40]"));
    auto annot = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Stamp /Rect " + rect + extra + " >>");
    annot.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
    annot.getKey("/AP").replaceKey("/N", form);
    return doc.makeIndirectObject(annot);
  };
  auto page = doc.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&doc, ""));
  auto annots = QPDFObjectHandle::newArray();
  annots.appendItem(square("[10 10 50 50]", "1 0 0",
                           " /F " + std::to_string(own_flags) + " /VellumarkStamp (" + R"({"x":10})" + ")"));
  annots.appendItem(square("[150 150 190 190]", "0 0 1", " /F 4"));
  annots.appendItem(square("[80 80 120 120]", "0 1 0", " /F 6 /VellumarkStamp (x)"));
  page.replaceKey("/Annots", annots);
  doc.addPage(page, false);
  QPDFWriter w(doc, path.c_str());
  w.write();
}

}  // namespace

TEST(HiddenAnnotations, OwnStampsAreLeftOutOnlyWhenAskedAndOnlyWhileDrawing) {
  fixtures::TempDir dir;
  write_page(dir / "printed.pdf", 4);
  write_page(dir / "noflags.pdf", 0);
  struct Case {
    const char* file;
    bool hide;
    int scale;
    const char* own;  // the colour where our red stamp is
  };
  const Case cases[] = {
      {"printed.pdf", false, 1, "255,0,0"},
      {"printed.pdf", true, 1, "255,255,255"},
      // Drawn again (not from the image cache) without hiding: the flags were given back.
      {"printed.pdf", false, 2, "255,0,0"},
      {"noflags.pdf", true, 1, "255,255,255"},
  };
  render::DocumentCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.hide ? ", hiding" : ""));
    const auto image = decode(cache.page_image(dir / c.file, 0, c.scale, render::DrawOptions{c.hide}));
    const int k = c.scale;
    EXPECT_EQ(colour_at(image, 30 * k, 170 * k), c.own);
    EXPECT_EQ(colour_at(image, 170 * k, 30 * k), "0,0,255");       // another program's: always drawn
    EXPECT_EQ(colour_at(image, 100 * k, 100 * k), "255,255,255");  // hidden by its own flags: never
  }
  EXPECT_EQ(cache.document_loads(), 2);  // one load per file: hiding leaves the document usable
  EXPECT_EQ(cache.images().size(), 4u);  // hiding or not: images of their own
}
