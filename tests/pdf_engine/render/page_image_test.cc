// render_page: sizes, pixels (decoded from the PNG), annotations, errors, and release of page,
// document and library on every path (through a fake library table for the failure paths).
#include "pdf_engine/render/page_image.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/annotate/annotation_writer.h"
#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdfium = pdf_engine::pdfium;
namespace render = pdf_engine::render;
namespace model = pdf_engine::model;
namespace fs = std::filesystem;

namespace {

// Undoes the two encodings of a page image: Base64 first, then PNG. Broken output throws
// std::runtime_error, which the EngineError handlers in these tests do not catch, so it fails a
// test instead of passing for an expected error text.
util::Pixels decode(const std::string& base64) {
  const auto png = util::base64_decode(base64);
  if (!png) throw std::runtime_error("page image is not Base64");
  if (png->substr(0, 8) != "\x89PNG\r\n\x1a\n") throw std::runtime_error("page image is not a PNG");
  return util::decode_image(*png);
}

// Channels are ints rather than bytes, so a failed comparison prints them as numbers and not as
// characters.
struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& p) {
  return os << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}
// Pixel (0, 0) is the top left. There is no range check: x and y must lie inside the picture, and
// it must have 4 channels because px[3] is read.
Rgba at(const util::Pixels& p, int x, int y) {
  // The unsigned view matters where char is signed: a full channel would otherwise read as -1
  // instead of 255. In a picture 612 wide with 4 channels, (125, 167) starts at byte (167 * 612 +
  // 125) * 4 = 409316.
  const auto* px = reinterpret_cast<const unsigned char*>(p.data.data()) +
                   (static_cast<size_t>(y) * p.width + x) * p.channels;
  return {px[0], px[1], px[2], px[3]};
}

// Gives the EngineError text, or an empty string when the page rendered, so an unexpected success
// cannot match an expected text. Exceptions of other types pass through and fail the test.
std::string error_of(const fs::path& path, uint64_t index, double scale) {
  try {
    render::render_page(path, index, scale);
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace

TEST(RenderPage, PixelSizesOfThePng) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "a.pdf", {{612, 792}, {595.276, 841.89}});
  struct Case {
    uint64_t page;
    double scale;
    int w, h;
  };
  // Fractions of a pixel are cut off, not rounded: 612 * 0.2 = 122.4 gives 122, and the second
  // page's 841.89 gives 841 where rounding would give 842.
  for (const Case c : {Case{0, 1, 612, 792}, Case{0, 0.2, 122, 158}, Case{0, 2, 1224, 1584},
                       Case{1, 1, 595, 841}}) {
    const auto pixels = decode(render::render_page(dir / "a.pdf", c.page, c.scale));
    EXPECT_EQ(pixels.width, c.w) << c.page << " at " << c.scale;
    EXPECT_EQ(pixels.height, c.h) << c.page << " at " << c.scale;
    EXPECT_EQ(pixels.channels, 4);
  }
}

TEST(RenderPage, ShowsThePageOnWhite) {
  fixtures::TempDir dir;
  // Page 2 has a black square from (100, 600) to (150, 650) in points, y upward.
  fixtures::write_pdf(dir / "a.pdf", {{612, 792}, {612, 792, {}, 0, "0 0 0 rg 100 600 50 50 re f"}});
  const auto page = decode(render::render_page(dir / "a.pdf", 1, 1));
  // Image rows count downward while PDF y counts upward, hence 792 - y: the middle of the square,
  // (125, 625), is in row 167.
  EXPECT_EQ(at(page, 125, 792 - 625), kBlack);
  // Just inside the square's top left corner, so a picture shifted by a few pixels right or down
  // fails here although the middle would still be black.
  EXPECT_EQ(at(page, 101, 792 - 649), kBlack);
  EXPECT_EQ(at(page, 300, 400), kWhite);
  EXPECT_EQ(at(page, 0, 0), kWhite);
  EXPECT_EQ(at(page, 611, 791), kWhite);
  const auto blank = decode(render::render_page(dir / "a.pdf", 0, 1));
  // The same spot on page index 0 is white, which shows that the index picks the page.
  EXPECT_EQ(at(blank, 125, 792 - 625), kWhite);
}

TEST(RenderPage, DrawsStampAnnotations) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "plain.pdf");
  model::SaveStamp stamp;
  stamp.template_id = "red";
  stamp.template_name = "Red";
  stamp.page_index = 0;
  // With y upward the stamp covers x 300 to 500 and y 100 to 200, so the point (400, 150) checked
  // below is its middle.
  stamp.x = 300;
  stamp.y = 100;
  stamp.width = 200;
  stamp.height = 100;
  model::Rect box;
  box.w = 200;
  box.h = 100;
  box.fill = "#ff0000";
  stamp.elements = std::vector<model::StampElement>{box};
  pdf_engine::annotate::write_annotations(dir / "plain.pdf", dir / "stamped.pdf", {stamp});

  const auto page = decode(render::render_page(dir / "stamped.pdf", 0, 1));
  const Rgba inside = at(page, 400, 792 - 150);
  // Bounds instead of an exact colour allow a red slightly off pure, yet still reject the white
  // page, whose green and blue are 255.
  EXPECT_GT(inside.r, 200) << inside;
  EXPECT_LT(inside.g, 60) << inside;
  EXPECT_LT(inside.b, 60) << inside;
  EXPECT_EQ(at(page, 250, 792 - 150), kWhite);  // left of the stamp
  EXPECT_EQ(at(page, 400, 792 - 250), kWhite);  // above it
}

TEST(RenderPage, ErrorTexts) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 3);
  std::ofstream(dir / "text.pdf") << "plain text";
  // Indexes start at 0, so a file of 3 pages ends at index 2 and 3 is the first one out of range.
  EXPECT_EQ(error_of(dir / "a.pdf", 3, 1), "Failed to get page 3: Page not found or content error");
  EXPECT_EQ(error_of(dir / "missing.pdf", 0, 1), "Failed to open PDF: No such file or directory");
  EXPECT_EQ(error_of(dir / "text.pdf", 0, 1), "Failed to open PDF: File not in PDF format or corrupted");
  EXPECT_EQ(error_of(dir / "a.pdf", 0, 0),
            "Failed to render page: the scale must be a finite number greater than 0");
  // The blank page is 612 points wide; at scale 100 that would be 61200 pixels, well over the
  // limit.
  EXPECT_EQ(error_of(dir / "a.pdf", 0, 100),
            "Failed to render page: the image would be larger than 16384 pixels on a side");
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

TEST(RenderPage, DamagedFilesRenderOrFailWithAText) {
  fixtures::TempDir dir;
  fixtures::write_pdf(dir / "a.pdf", {{612, 792, {}, 0, "0 0 0 rg 100 600 50 50 re f"}});
  const std::string whole = util::read_file(dir / "a.pdf");
  for (size_t step = 1; step <= 12; ++step) {
    // Keeps step thirteenths of the file, from 1/13 up to 12/13, so the end is missing each time.
    // Multiplying before dividing keeps the integer division from yielding 0.
    std::string damaged = whole.substr(0, whole.size() * step / 13);   // truncated
    std::string flipped = whole;                                        // bytes overwritten
    // Starts at offset 7 to 84 and moves on by 97, so no two steps overwrite the same offset. The
    // values are fixed, which makes a failure repeatable: offset 7 gets 7 * 31 = 217, offset 104
    // gets the low byte of 3224, which is 152.
    for (size_t i = step * 7; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(i * 31);
    for (const std::string& bytes : {damaged, flipped}) {
      util::write_file_atomic(dir / "damaged.pdf", bytes);
      try {
        // Either outcome is accepted, a decodable picture or an EngineError with a text; anything
        // else ends the test as a failure.
        decode(render::render_page(dir / "damaged.pdf", 0, 0.5));
      } catch (const pdf_engine::EngineError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
      }
    }
  }
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
}

// ---- The failure paths, through a fake library that records what is called. ----
namespace {

// The fake's lambdas capture nothing and reach their state through these globals. They outlive
// each test, so SetUp has to reset them.
std::vector<std::string> events;
bool bitmap_fails = false;
bool buffer_fails = false;
unsigned char fake_pixels[2 * 12];  // 2 rows of 2 BGRA pixels, stride 12 (4 bytes of padding)

// Makes distinct non-null handles, such as 0x1001 for fake(1). They point at nothing usable and
// must not be dereferenced.
auto* fake(int n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + n)); }

pdfium::Api fake_api() {
  // Entries not assigned below stay null, so a further library call made by render_page needs an
  // entry here first. Plain queries such as the page count or the stride are not recorded, which
  // keeps the expected lists to acquiring, drawing and releasing.
  pdfium::Api api{};
  api.FPDF_InitLibrary = [] { events.push_back("init"); };
  api.FPDF_DestroyLibrary = [] { events.push_back("destroy library"); };
  api.FPDF_GetLastError = []() -> unsigned long { return 0; };
  api.FPDF_LoadCustomDocument = [](pdfium::FPDF_FILEACCESS*, pdfium::FPDF_BYTESTRING) {
    events.push_back("load document");
    return static_cast<pdfium::FPDF_DOCUMENT>(fake(1));
  };
  api.FPDF_CloseDocument = [](pdfium::FPDF_DOCUMENT) { events.push_back("close document"); };
  api.FPDF_GetPageCount = [](pdfium::FPDF_DOCUMENT) { return 1; };
  api.FPDF_LoadPage = [](pdfium::FPDF_DOCUMENT, int) {
    events.push_back("load page");
    return static_cast<pdfium::FPDF_PAGE>(fake(2));
  };
  api.FPDF_ClosePage = [](pdfium::FPDF_PAGE) { events.push_back("close page"); };
  // 2 x 2 points at scale 1 match the 2 x 2 pixels in fake_pixels. A test that renders at scale 2
  // would need 4 rows of 16 bytes, more than that buffer holds.
  api.FPDF_GetPageWidthF = [](pdfium::FPDF_PAGE) { return 2.0f; };
  api.FPDF_GetPageHeightF = [](pdfium::FPDF_PAGE) { return 2.0f; };
  api.FPDFBitmap_Create = [](int, int, int) {
    events.push_back("create bitmap");
    return bitmap_fails ? nullptr : static_cast<pdfium::FPDF_BITMAP>(fake(3));
  };
  api.FPDFBitmap_FillRect = [](pdfium::FPDF_BITMAP, int, int, int, int, pdfium::FPDF_DWORD color) {
    // Opaque white has all four bytes at 0xFF; another colour is recorded under a different name
    // and breaks the expected list.
    events.push_back(color == 0xFFFFFFFF ? "fill white" : "fill other");
    return 1;
  };
  api.FPDF_RenderPageBitmap = [](pdfium::FPDF_BITMAP, pdfium::FPDF_PAGE, int, int, int w, int h,
                                 int rotate, int flags) {
    events.push_back("render " + std::to_string(w) + "x" + std::to_string(h) + " rotate " +
                     std::to_string(rotate) + " flags " + std::to_string(flags));
  };
  api.FPDFBitmap_GetBuffer = [](pdfium::FPDF_BITMAP) -> void* {
    return buffer_fails ? nullptr : fake_pixels;
  };
  // Row 1 starts at byte 12, not at 2 * 4 = 8. Code that ignored the stride would take the 0xEE
  // padding for the first pixel of row 1.
  api.FPDFBitmap_GetStride = [](pdfium::FPDF_BITMAP) { return 12; };
  api.FPDFBitmap_Destroy = [](pdfium::FPDF_BITMAP) { events.push_back("destroy bitmap"); };
  api.FPDFDOC_InitFormFillEnvironment = [](pdfium::FPDF_DOCUMENT, pdfium::FPDF_FORMFILLINFO* info) {
    events.push_back("init form " + std::to_string(info->version));
    return static_cast<pdfium::FPDF_FORMHANDLE>(fake(4));
  };
  api.FPDFDOC_ExitFormFillEnvironment = [](pdfium::FPDF_FORMHANDLE) { events.push_back("exit form"); };
  api.FORM_OnAfterLoadPage = [](pdfium::FPDF_PAGE, pdfium::FPDF_FORMHANDLE) {
    events.push_back("form: page loaded");
  };
  api.FORM_OnBeforeClosePage = [](pdfium::FPDF_PAGE, pdfium::FPDF_FORMHANDLE) {
    events.push_back("form: page closing");
  };
  api.FPDF_FFLDraw = [](pdfium::FPDF_FORMHANDLE, pdfium::FPDF_BITMAP, pdfium::FPDF_PAGE, int, int,
                        int w, int h, int rotate, int flags) {
    events.push_back("draw fields " + std::to_string(w) + "x" + std::to_string(h) + " rotate " +
                     std::to_string(rotate) + " flags " + std::to_string(flags));
  };
  return api;
}

class FakeLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    bitmap_fails = buffer_fails = false;
    // The fake does not look at the contents, but the file must exist, since a missing one fails
    // with an open error before the fake's document call matters.
    fixtures::write_blank_pdf(dir / "a.pdf");
    // Row 0: blue, red; row 1: green, half-transparent grey. Padding bytes are 0xEE.
    const unsigned char bgra[2][12] = {{255, 0, 0, 255, 0, 0, 255, 255, 0xEE, 0xEE, 0xEE, 0xEE},
                                       {0, 255, 0, 255, 128, 128, 128, 128, 0xEE, 0xEE, 0xEE, 0xEE}};
    std::memcpy(fake_pixels, bgra, sizeof bgra);
  }
  std::string render_error() {
    try {
      // Built inside the try block, so unwinding destroys the library before the handler returns
      // the text, and "destroy library" is already in events when the caller compares them.
      const pdfium::Pdfium library(fake_api());
      render::render_page(library, dir / "a.pdf", 0, 1);
    } catch (const pdf_engine::EngineError& e) {
      return e.what();
    }
    return "";
  }
  fixtures::TempDir dir;
};

}  // namespace

TEST_F(FakeLibrary, ConvertsBgraRowsToRgbaAndReleasesInOrder) {
  std::string text;
  {
    const pdfium::Pdfium library(fake_api());
    text = render::render_page(library, dir / "a.pdf", 0, 1);
  }
  const auto pixels = decode(text);
  ASSERT_EQ(pixels.width, 2);
  ASSERT_EQ(pixels.height, 2);
  EXPECT_EQ(at(pixels, 0, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(at(pixels, 1, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(pixels, 0, 1), (Rgba{0, 255, 0, 255}));
  // Colour and alpha come through unchanged. Multiplying by alpha would have turned 128 into about
  // 64, and flattening onto white would have made alpha 255.
  EXPECT_EQ(at(pixels, 1, 1), (Rgba{128, 128, 128, 128}));
  // White goes down before the page and the form fields on top of it. Release then runs in
  // reverse: the form code hears of the closing page while the page is still open, and the form
  // environment ends before its document closes.
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "init", "load document", "init form 1", "load page",
                          "form: page loaded", "create bitmap", "fill white",
                          "render 2x2 rotate 0 flags 1", "draw fields 2x2 rotate 0 flags 1",
                          "destroy bitmap", "form: page closing", "close page", "exit form",
                          "close document", "destroy library"));
}

TEST_F(FakeLibrary, BitmapThatCannotBeCreated) {
  bitmap_fails = true;
  EXPECT_EQ(render_error(), "Failed to render page: could not create the bitmap");
  // No "destroy bitmap" here, as there is no bitmap to give back, while everything acquired
  // earlier is still released.
  EXPECT_THAT(events, ::testing::ElementsAre("init", "load document", "init form 1", "load page",
                                             "form: page loaded", "create bitmap",
                                             "form: page closing", "close page", "exit form",
                                             "close document", "destroy library"));
}

TEST_F(FakeLibrary, BitmapWithoutPixels) {
  buffer_fails = true;
  EXPECT_EQ(render_error(), "Failed to render page: the bitmap has no pixels");
  // The missing buffer is noticed after drawing, when the bitmap already exists, so this list does
  // include "destroy bitmap".
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "init", "load document", "init form 1", "load page",
                          "form: page loaded", "create bitmap", "fill white",
                          "render 2x2 rotate 0 flags 1", "draw fields 2x2 rotate 0 flags 1",
                          "destroy bitmap", "form: page closing", "close page", "exit form",
                          "close document", "destroy library"));
}

TEST_F(FakeLibrary, RefusedSizeAllocatesNothing) {
  std::string error;
  {
    const pdfium::Pdfium library(fake_api());
    try {
      // 2 points * 1e6 is 2,000,000 pixels on a side.
      render::render_page(library, dir / "a.pdf", 0, 1e6);
    } catch (const pdf_engine::EngineError& e) {
      error = e.what();
    }
  }
  EXPECT_EQ(error, "Failed to render page: the image would be larger than 16384 pixels on a side");
  // The size depends on the page, so the refusal comes after the page is loaded but before "create
  // bitmap"; the page, form and document are still closed in order.
  EXPECT_THAT(events, ::testing::ElementsAre("init", "load document", "init form 1", "load page",
                                             "form: page loaded", "form: page closing",
                                             "close page", "exit form", "close document",
                                             "destroy library"));
}
