// A PDF document loaded in PDFium and its pages and bitmaps, each an owner that closes its
// handle exactly once. All of them must be released before the Pdfium handle they came from;
// declare them after it so scope exit releases page, then document, then library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "pdf_engine/pdfium/api.h"
#include "pdf_engine/pdfium/file_reader.h"
#include "pdf_engine/pdfium/pdfium.h"

namespace pdf_engine::pdfium {

class Page {
 public:
  // `form`, when given, is told of the page after loading and before closing, as PDFium asks.
  Page(const Api& api, FPDF_PAGE handle, FPDF_FORMHANDLE form = nullptr);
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
  FPDF_FORMHANDLE form_;
};

// A page's size in points, as PDFium reports it (single precision).
struct PageSize {
  float width = 0;
  float height = 0;
};

class Document {
 public:
  // Opens `path` and loads it, with `password` when given. Throws EngineError "Failed to open
  // PDF: " + the system's text (file) or PDFium's (not a PDF, damaged, password needed/wrong).
  Document(const Pdfium& pdfium, const std::filesystem::path& path,
           const std::optional<std::string>& password = std::nullopt);
  Document(Document&& other) noexcept;
  Document& operator=(Document&&) = delete;
  Document(const Document&) = delete;
  ~Document();

  uint64_t page_count() const;
  // The page at the 0-based `index`, compared with the page count as a 64-bit number before it
  // reaches PDFium. Throws EngineError "Failed to get page " + index + ": " + PDFium's text.
  Page page(uint64_t index, FPDF_FORMHANDLE form = nullptr) const;
  // The size of the page at `index` without loading the page (its content is not parsed).
  // Throws EngineError "Failed to get page " + index + ": " + PDFium's text.
  PageSize page_size(uint64_t index) const;
  FPDF_DOCUMENT handle() const { return handle_; }

 private:
  const Api* api_;
  FileReader reader_;  // outlives the document: PDFium reads through it until it is closed
  FPDF_DOCUMENT handle_;
};

// The form-fill environment of a document: what draws its form fields (widgets with their
// values). A document without an interactive form has one too; it then draws nothing. Must be
// released before its document.
class FormFill {
 public:
  // A null environment when PDFium cannot make one (the page is then drawn without fields).
  FormFill(const Api& api, const Document& document);
  FormFill(FormFill&&) = delete;
  FormFill(const FormFill&) = delete;
  ~FormFill();

  FPDF_FORMHANDLE handle() const { return handle_; }

 private:
  const Api* api_;
  FPDF_FORMFILLINFO info_{};  // PDFium keeps its address for the environment's life
  FPDF_FORMHANDLE handle_;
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
