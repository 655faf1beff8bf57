#include "pdf_engine/pdfium/document.h"

#include <climits>
#include <string>
#include <utility>

#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/error_text.h"

namespace pdf_engine::pdfium {

Page::Page(Page&& other) noexcept
    : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}

Page::~Page() {
  if (handle_) api_->FPDF_ClosePage(handle_);
}

Document::Document(const Pdfium& pdfium, const std::filesystem::path& path)
    : api_(&pdfium.api()), reader_(path), handle_(nullptr) {
  handle_ = api_->FPDF_LoadCustomDocument(reader_.access(), nullptr);
  if (!handle_) {
    throw EngineError("Failed to open PDF: " + error_text(api_->FPDF_GetLastError()));
  }
}

Document::Document(Document&& other) noexcept
    : api_(other.api_),
      reader_(std::move(other.reader_)),
      handle_(std::exchange(other.handle_, nullptr)) {}

Document::~Document() {
  if (handle_) api_->FPDF_CloseDocument(handle_);
}

uint64_t Document::page_count() const {
  const int count = api_->FPDF_GetPageCount(handle_);
  return count > 0 ? static_cast<uint64_t>(count) : 0;
}

Page Document::page(uint64_t index) const {
  const auto fail = [index](unsigned long code) {
    return EngineError("Failed to get page " + std::to_string(index) + ": " +
                       error_text(code, error_text(FPDF_ERR_PAGE)));
  };
  if (index >= page_count() || index > static_cast<uint64_t>(INT_MAX)) throw fail(FPDF_ERR_PAGE);
  FPDF_PAGE handle = api_->FPDF_LoadPage(handle_, static_cast<int>(index));
  if (!handle) throw fail(api_->FPDF_GetLastError());
  return Page(*api_, handle);
}

Bitmap::~Bitmap() {
  if (handle_) api_->FPDFBitmap_Destroy(handle_);
}

}  // namespace pdf_engine::pdfium
