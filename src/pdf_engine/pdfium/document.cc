/*
 * Wraps PDFium handles in owners that release them on destruction, calling PDFium through the
 * function table. A Document loads through its FileReader and then hands out pages or their sizes;
 * a FormFill made from it supplies the form handle a Page can carry. Failing to load a document or
 * page throws, while a FormFill that cannot be made keeps a null handle.
 */
#include "pdf_engine/pdfium/document.h"

#include <climits>
#include <string>
#include <utility>

#include "pdf_engine/error.h"
#include "pdf_engine/pdfium/error_text.h"

namespace pdf_engine::pdfium {

Page::Page(const Api& api, FPDF_PAGE handle, FPDF_FORMHANDLE form)
    : api_(&api), handle_(handle), form_(form) {
  if (handle_ && form_) api_->FORM_OnAfterLoadPage(handle_, form_);
}

Page::Page(Page&& other) noexcept
    : api_(other.api_),
      handle_(std::exchange(other.handle_, nullptr)),
      form_(std::exchange(other.form_, nullptr)) {}

Page::~Page() {
  // A moved-from Page has a null handle and releases nothing. Otherwise the form environment is
  // told first, while the page is still open.
  if (!handle_) return;
  if (form_) api_->FORM_OnBeforeClosePage(handle_, form_);
  api_->FPDF_ClosePage(handle_);
}

Document::Document(const Pdfium& pdfium, const std::filesystem::path& path,
                   const std::optional<std::string>& password)
    : api_(&pdfium.api()), reader_(path), handle_(nullptr) {
  handle_ = api_->FPDF_LoadCustomDocument(reader_.access(), password ? password->c_str() : nullptr);
  if (!handle_) {
    throw EngineError("Failed to open PDF: " + error_text(api_->FPDF_GetLastError()));
  }
}

// The reader keeps its access record on the heap, so the address PDFium got in the constructor
// stays valid after the move.
Document::Document(Document&& other) noexcept
    : api_(other.api_),
      reader_(std::move(other.reader_)),
      handle_(std::exchange(other.handle_, nullptr)) {}

Document::~Document() {
  if (handle_) api_->FPDF_CloseDocument(handle_);
}

uint64_t Document::page_count() const {
  const int count = api_->FPDF_GetPageCount(handle_);
  // A negative count cast directly would become a huge unsigned number and let bad indexes
  // through.
  return count > 0 ? static_cast<uint64_t>(count) : 0;
}

namespace {

EngineError page_failure(uint64_t index, unsigned long code) {
  // For code 0 the inner call supplies the page text in place of "Unknown error".
  return EngineError("Failed to get page " + std::to_string(index) + ": " +
                     error_text(code, error_text(FPDF_ERR_PAGE)));
}

}  // namespace

Page Document::page(uint64_t index, FPDF_FORMHANDLE form) const {
  // Checked before the cast to int: index 4294967296 would typically narrow to 0 and load the
  // first page.
  if (index >= page_count() || index > static_cast<uint64_t>(INT_MAX)) {
    throw page_failure(index, FPDF_ERR_PAGE);
  }
  FPDF_PAGE handle = api_->FPDF_LoadPage(handle_, static_cast<int>(index));
  if (!handle) throw page_failure(index, api_->FPDF_GetLastError());
  return Page(*api_, handle, form);
}

PageSize Document::page_size(uint64_t index) const {
  if (index >= page_count() || index > static_cast<uint64_t>(INT_MAX)) {
    throw page_failure(index, FPDF_ERR_PAGE);
  }
  FS_SIZEF size{};
  if (!api_->FPDF_GetPageSizeByIndexF(handle_, static_cast<int>(index), &size)) {
    throw page_failure(index, api_->FPDF_GetLastError());
  }
  return {size.width, size.height};
}

FormFill::FormFill(const Api& api, const Document& document) : api_(&api), handle_(nullptr) {
  // Version 1 is the record of builds without XFA, 2 that of builds with it; PDFium accepts
  // only its own.
  for (int version : {1, 2}) {
    info_.version = version;
    handle_ = api_->FPDFDOC_InitFormFillEnvironment(document.handle(), &info_);
    // Stops at the first version accepted, since a further pass would change a record PDFium still
    // holds.
    if (handle_) break;
  }
}

FormFill::~FormFill() {
  if (handle_) api_->FPDFDOC_ExitFormFillEnvironment(handle_);
}

Bitmap::~Bitmap() {
  if (handle_) api_->FPDFBitmap_Destroy(handle_);
}

}  // namespace pdf_engine::pdfium
