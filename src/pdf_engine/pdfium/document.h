// A PDF document loaded in PDFium and its pages and bitmaps, each an owner that closes its
// handle exactly once. All of them must be released before the Pdfium handle they came from;
// declare them after it so scope exit releases page, then document, then library.
#pragma once

#include <cstdint>
#include <filesystem>

#include "pdf_engine/pdfium/api.h"
#include "pdf_engine/pdfium/file_reader.h"
#include "pdf_engine/pdfium/pdfium.h"

namespace pdf_engine::pdfium {

class Page {
 public:
  Page(const Api& api, FPDF_PAGE handle) : api_(&api), handle_(handle) {}
  Page(Page&& other) noexcept;
  Page& operator=(Page&&) = delete;
  Page(const Page&) = delete;
  ~Page();

  // The page's size in points, as PDFium reports it (single precision).
  float width() const { return api_->FPDF_GetPageWidthF(handle_); }
  float height() const { return api_->FPDF_GetPageHeightF(handle_); }
  FPDF_PAGE handle() const { return handle_; }

 private:
  const Api* api_;
  FPDF_PAGE handle_;
};

class Document {
 public:
  // Opens `path` and loads it without a password. Throws EngineError "Failed to open PDF: " +
  // the system's text (file) or PDFium's (not a PDF, damaged, password-protected).
  Document(const Pdfium& pdfium, const std::filesystem::path& path);
  Document(Document&& other) noexcept;
  Document& operator=(Document&&) = delete;
  Document(const Document&) = delete;
  ~Document();

  uint64_t page_count() const;
  // The page at the 0-based `index`, compared with the page count as a 64-bit number before it
  // reaches PDFium. Throws EngineError "Failed to get page " + index + ": " + PDFium's text.
  Page page(uint64_t index) const;

 private:
  const Api* api_;
  FileReader reader_;  // outlives the document: PDFium reads through it until it is closed
  FPDF_DOCUMENT handle_;
};

class Bitmap {
 public:
  // A width x height BGRA bitmap, or a null one when PDFium cannot create it.
  Bitmap(const Api& api, int width, int height)
      : api_(&api), handle_(api.FPDFBitmap_Create(width, height, 1)) {}
  Bitmap(Bitmap&&) = delete;
  Bitmap(const Bitmap&) = delete;
  ~Bitmap();

  explicit operator bool() const { return handle_ != nullptr; }
  FPDF_BITMAP handle() const { return handle_; }

 private:
  const Api* api_;
  FPDF_BITMAP handle_;
};

}  // namespace pdf_engine::pdfium
