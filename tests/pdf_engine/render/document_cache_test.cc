// The open document kept between page requests: reloaded when the file changes, released and
// reloaded after a fault inside PDFium, and page images kept within a byte budget.
#include "pdf_engine/render/document_cache.h"

#include <sys/time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "pdf_engine/render/image_cache.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdfium = pdf_engine::pdfium;
namespace render = pdf_engine::render;
namespace fs = std::filesystem;

namespace {

util::Pixels decode(const std::string& base64) {
  const auto png = util::base64_decode(base64);
  if (!png) throw std::runtime_error("page image is not Base64");
  return util::decode_image(*png);
}

// The red, green and blue of the pixel at (x, y).
std::string colour_at(const util::Pixels& p, int x, int y) {
  const auto* px = reinterpret_cast<const unsigned char*>(p.data.data()) +
                   (static_cast<size_t>(y) * p.width + x) * p.channels;
  return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
}

// A one-page 100 x 100 point PDF painted all over in one colour ("r g b" in 0..1).
void write_filled(const fs::path& path, const std::string& rgb) {
  fixtures::write_pdf(path, {{100, 100, {}, 0, rgb + " rg 0 0 100 100 re f"}});
}

// Sets the file's modification time to `seconds` after the epoch, so a rewrite within the same
// clock tick still counts as a change.
void set_mtime(const fs::path& path, long seconds) {
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

std::string error_of(render::DocumentCache& cache, const fs::path& path, uint64_t page) {
  try {
    cache.page_image(path, page, 1);
  } catch (const pdf_engine::EngineError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(DocumentCache, KeepsTheDocumentAndReloadsWhenTheFileChanges) {
  fixtures::TempDir dir;
  const fs::path file = dir / "a.pdf";
  write_filled(file, "1 0 0");
  set_mtime(file, 1'000'000);
  render::DocumentCache cache;

  EXPECT_EQ(colour_at(decode(cache.page_image(file, 0, 1)), 50, 50), "255,0,0");
  EXPECT_EQ(colour_at(decode(cache.page_image(file, 0, 0.5)), 25, 25), "255,0,0");
  EXPECT_EQ(cache.page_sizes(file).size(), 1u);
  EXPECT_EQ(cache.document_loads(), 1);  // one load served all three

  struct Change {
    const char* what;
    std::string rgb;
    long mtime;
    std::string expected;
  };
  // A new modification time; a file renamed over it with the same size and time.
  for (const Change& c : {Change{"new time", "0 0 1", 1'000'100, "0,0,255"},
                          Change{"same time, replaced", "0 1 0", 1'000'100, "0,255,0"}}) {
    const int loads = cache.document_loads();
    write_filled(dir / "next.pdf", c.rgb);
    set_mtime(dir / "next.pdf", c.mtime);
    fs::rename(dir / "next.pdf", file);
    EXPECT_EQ(colour_at(decode(cache.page_image(file, 0, 1)), 50, 50), c.expected) << c.what;
    EXPECT_EQ(cache.document_loads(), loads + 1) << c.what;
  }
  // Two pages now: the description follows the file too.
  fixtures::write_pdf(file, {{100, 100}, {300, 400}});
  const auto sizes = cache.page_sizes(file);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1].width, 300.0f);
  EXPECT_EQ(sizes[1].height, 400.0f);
}

TEST(DocumentCache, AFaultInsidePdfiumDoesNotBreakTheNextRender) {
  fixtures::TempDir dir;
  write_filled(dir / "red.pdf", "1 0 0");
  write_filled(dir / "blue.pdf", "0 0 1");
  render::DocumentCache cache;
  EXPECT_EQ(colour_at(decode(cache.page_image(dir / "red.pdf", 0, 1)), 10, 10), "255,0,0");

  // A fault inside the loaded library (PDFium reads through a page handle far outside its
  // memory): from then on every call into that library session fails.
  const auto fault = [&] {
    const pdfium::Api* api = cache.library_api();
    ASSERT_NE(api, nullptr);
    pdfium::FPDF_BITMAP bitmap = api->FPDFBitmap_Create(10, 10, 1);
    api->FPDF_RenderPageBitmap(bitmap, reinterpret_cast<pdfium::FPDF_PAGE>(uintptr_t{0xFFFFFF00}),
                               0, 0, 10, 10, 0, 0);
    ASSERT_EQ(api->FPDF_GetLastError(), pdfium::FPDF_ERR_UNKNOWN);
  };
  fault();
  EXPECT_EQ(colour_at(decode(cache.page_image(dir / "blue.pdf", 0, 1)), 10, 10), "0,0,255");
  fault();  // now with the document still loaded: the same file renders again, freshly
  EXPECT_EQ(colour_at(decode(cache.page_image(dir / "blue.pdf", 0, 2)), 10, 10), "0,0,255");
  EXPECT_EQ(colour_at(decode(cache.page_image(dir / "red.pdf", 0, 1)), 10, 10), "255,0,0");
}

TEST(DocumentCache, ErrorsKeepTheirTextsAndAPageOutOfRangeReloadsNothing) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "two.pdf", 2);
  render::DocumentCache cache;
  cache.page_image(dir / "two.pdf", 0, 0.2);
  EXPECT_EQ(error_of(cache, dir / "two.pdf", 2),
            "Failed to get page 2: Page not found or content error");
  EXPECT_EQ(error_of(cache, dir / "two.pdf", uint64_t{1} << 40),
            "Failed to get page 1099511627776: Page not found or content error");
  EXPECT_EQ(cache.document_loads(), 1);
  EXPECT_TRUE(cache.holds_library());
  EXPECT_EQ(error_of(cache, dir / "missing.pdf", 0), "Failed to open PDF: No such file or directory");
  {
    std::ofstream(dir / "not.pdf") << "not a PDF";
  }
  EXPECT_EQ(error_of(cache, dir / "not.pdf", 0), "Failed to open PDF: File not in PDF format or corrupted");
  // And the good file still renders afterwards.
  EXPECT_EQ(decode(cache.page_image(dir / "two.pdf", 1, 0.2)).width, 122);
}

TEST(DocumentCache, PasswordOpensALockedFile) {
  fixtures::TempDir dir;
  write_filled(dir / "plain.pdf", "0 1 0");
  ASSERT_EQ(fixtures::run("qpdf --encrypt secret owner 256 -- " + fixtures::quote(dir / "plain.pdf") +
                          " " + fixtures::quote(dir / "locked.pdf")),
            0);
  render::DocumentCache cache;
  EXPECT_EQ(error_of(cache, dir / "locked.pdf", 0),
            "Failed to open PDF: Password required or incorrect password");
  cache.set_password(dir / "locked.pdf", "wrong");
  EXPECT_EQ(error_of(cache, dir / "locked.pdf", 0),
            "Failed to open PDF: Password required or incorrect password");
  cache.set_password(dir / "locked.pdf", "secret");
  EXPECT_EQ(colour_at(decode(cache.page_image(dir / "locked.pdf", 0, 1)), 10, 10), "0,255,0");
}

TEST(DocumentCache, ReleaseFreesTheRenderingLock) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf");
  render::DocumentCache cache;
  cache.page_image(dir / "a.pdf", 0, 0.2);
  EXPECT_TRUE(cache.holds_library());
  EXPECT_FALSE(pdfium::rendering_lock_is_free());
  cache.release();
  EXPECT_TRUE(pdfium::rendering_lock_is_free());
  // The image is still there; the next different request loads again.
  EXPECT_EQ(decode(cache.page_image(dir / "a.pdf", 0, 1)).width, 612);
}

TEST(ImageCache, DropsTheLeastRecentlyUsedBeyondItsBudget) {
  render::ImageCache cache(10);
  const auto key = [](uint64_t page) { return render::ImageKey{"a.pdf", "id1", page, 1.0}; };
  cache.put(key(0), "aaaa");
  cache.put(key(1), "bbbb");
  ASSERT_TRUE(cache.get(key(0)));  // 0 is now the most recent
  cache.put(key(2), "cccc");       // 12 bytes: 1 goes
  EXPECT_FALSE(cache.get(key(1)));
  EXPECT_EQ(cache.get(key(0)), "aaaa");
  EXPECT_EQ(cache.get(key(2)), "cccc");
  EXPECT_EQ(cache.bytes(), 8u);
  cache.put(key(3), std::string(11, 'x'));  // larger than the budget: not kept, nothing dropped
  EXPECT_FALSE(cache.get(key(3)));
  EXPECT_EQ(cache.size(), 2u);
  cache.put(render::ImageKey{"a.pdf", "id2", 0, 1.0}, "dd");
  cache.drop_other_versions("a.pdf", "id2");
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 2u);
}
