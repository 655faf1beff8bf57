// The library this repository builds (pdfium/runtime): a fault inside PDFium's sandbox fails the
// call instead of the process, later calls fail cleanly, and the next load starts afresh.
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "fixtures/pdf_fixtures.h"
#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/document.h"
#include "pdf_engine/pdfium/pdfium.h"

namespace pdfium = pdf_engine::pdfium;

TEST(LibraryRuntime, FaultInsideTheLibraryFailsOnlyThatSession) {
  fixtures::TempDir dir;
  fixtures::write_blank_pdf(dir / "a.pdf", 2);
  {
    const auto library = pdfium::create_pdfium();
    const auto& api = library.api();
    const pdfium::Document document(library, dir / "a.pdf");
    ASSERT_EQ(document.page_count(), 2u);
    pdfium::FPDF_BITMAP bitmap = api.FPDFBitmap_Create(10, 10, 1);
    ASSERT_NE(bitmap, nullptr);
    // A page handle far outside the library's memory: PDFium reads through it and faults.
    const auto bogus = reinterpret_cast<pdfium::FPDF_PAGE>(uintptr_t{0xFFFFFF00});
    api.FPDF_RenderPageBitmap(bitmap, bogus, 0, 0, 10, 10, 0, 0);
    EXPECT_EQ(api.FPDF_GetLastError(), pdfium::FPDF_ERR_UNKNOWN);
    EXPECT_EQ(api.FPDFBitmap_GetBuffer(bitmap), nullptr);
    EXPECT_EQ(document.page_count(), 0u);
    EXPECT_THROW(document.page(0), pdf_engine::EngineError);
    api.FPDFBitmap_Destroy(bitmap);
  }
  const auto library = pdfium::create_pdfium();
  const pdfium::Document document(library, dir / "a.pdf");
  EXPECT_EQ(document.page_count(), 2u);
  EXPECT_EQ(document.page(1).width(), 612.0f);
}

TEST(LibraryRuntime, BitmapPixelsLieInsideTheLibraryAndStartWhite) {
  const auto library = pdfium::create_pdfium();
  const auto& api = library.api();
  pdfium::FPDF_BITMAP bitmap = api.FPDFBitmap_Create(3, 2, 1);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(api.FPDFBitmap_FillRect(bitmap, 0, 0, 3, 2, 0xFFFFFFFF));
  EXPECT_EQ(api.FPDFBitmap_GetStride(bitmap), 12);
  const auto* pixels = static_cast<const unsigned char*>(api.FPDFBitmap_GetBuffer(bitmap));
  ASSERT_NE(pixels, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(pixels[i], 255) << i;
  api.FPDFBitmap_Destroy(bitmap);
}
