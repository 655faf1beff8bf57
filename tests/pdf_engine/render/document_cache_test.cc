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
#include "fixtures/page_pixels.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdfium = pdf_engine::pdfium;
namespace render = pdf_engine::render;
namespace fs = std::filesystem;

namespace {

using fixtures::colour_at;
const auto decode = fixtures::decode_page_image;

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

uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Reads a BMP of the one kind the cache writes (40-byte info header, 32-bit BGRA, rows stored
// from the top), checking every header field, into RGBA pixels.
util::Pixels read_bmp(const std::string& b) {
  if (b.size() < 54 || b.substr(0, 2) != "BM") throw std::runtime_error("not a BMP");
  if (le32(b, 2) != b.size()) throw std::runtime_error("wrong file size");
  const uint32_t offset = le32(b, 10);
  if (offset != 54 || le32(b, 14) != 40) throw std::runtime_error("unexpected header");
  const int width = static_cast<int>(le32(b, 18));
  const int height = -static_cast<int32_t>(le32(b, 22));  // negative: top-down
  if (width <= 0 || height <= 0) throw std::runtime_error("not a top-down picture");
  if ((le32(b, 26) & 0xFFFF) != 1 || (le32(b, 26) >> 16) != 32 || le32(b, 30) != 0) {
    throw std::runtime_error("not 32-bit uncompressed");
  }
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  if (le32(b, 34) != bytes || b.size() != offset + bytes) throw std::runtime_error("wrong sizes");
  util::Pixels p{width, height, 4, b.substr(offset)};
  for (size_t i = 0; i < bytes; i += 4) std::swap(p.data[i], p.data[i + 2]);
  return p;
}

}  // namespace

TEST(DocumentCache, PageFilesInPngAndBmpCarryTheSamePixels) {
  fixtures::TempDir dir;
  // Four coloured quarters, so that a row order or channel order mistake shows.
  fixtures::write_pdf(dir / "quarters.pdf",
                      {{100, 60, {}, 0,
                        "1 0 0 rg 0 30 50 30 re f 0 1 0 rg 50 30 50 30 re f "
                        "0 0 1 rg 0 0 50 30 re f 1 1 0 rg 50 0 50 30 re f"}});
  render::DocumentCache cache;
  for (double scale : {1.0, 0.2, 2.5}) {
    const std::string png = cache.page_file(dir / "quarters.pdf", 0, scale, render::ImageFormat::Png);
    const std::string bmp = cache.page_file(dir / "quarters.pdf", 0, scale, render::ImageFormat::Bmp);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const util::Pixels from_png = util::decode_image(png);
    const util::Pixels from_bmp = read_bmp(bmp);
    ASSERT_EQ(from_png.channels, 4);
    EXPECT_EQ(from_bmp.width, from_png.width) << scale;
    EXPECT_EQ(from_bmp.height, from_png.height) << scale;
    EXPECT_TRUE(from_bmp.data == from_png.data) << scale;
    const int w = from_png.width, h = from_png.height;
    EXPECT_EQ(colour_at(from_bmp, w / 4, h / 4), "255,0,0") << scale;  // top left
    EXPECT_EQ(colour_at(from_bmp, 3 * w / 4, h / 4), "0,255,0") << scale;
    EXPECT_EQ(colour_at(from_bmp, w / 4, 3 * h / 4), "0,0,255") << scale;
    EXPECT_EQ(colour_at(from_bmp, 3 * w / 4, 3 * h / 4), "255,255,0") << scale;
    // The Base64 command's text is the PNG file.
    EXPECT_EQ(util::base64_decode(cache.page_image(dir / "quarters.pdf", 0, scale)), png);
  }
  EXPECT_EQ(cache.document_loads(), 1);
  EXPECT_EQ(cache.images().size(), 6u);  // one per scale and format
}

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
