#include "commands/pages.h"

#include <exception>

#include "pdf_engine/annotate/save_outlook.h"

#include "pdf_engine/pdfium/document.h"
#include "pdf_engine/pdfium/pdfium.h"
#include "pdf_engine/render/page_image.h"
#include "pdf_engine/signature/signature.h"

namespace commands::pages {

pdf_engine::model::DocumentInfo describe_document(const std::string& path) {
  pdf_engine::model::DocumentInfo info;
  info.path = path;
  {
    const auto pdfium = pdf_engine::pdfium::create_pdfium();
    const pdf_engine::pdfium::Document document(pdfium, path);
    const uint64_t count = document.page_count();
    info.pages.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      const auto page = document.page(i);
      info.pages.push_back({i, static_cast<double>(page.width()), static_cast<double>(page.height())});
    }
    // Asked while the document and the library are still loaded, as the open sequence has it.
    info.has_digital_signatures = pdf_engine::signature::has_digital_signatures(path);
  }
  try {
    auto outlook = pdf_engine::annotate::save_outlook(path);
    info.stamps_break_certification = outlook.stamps_break_certification;
    info.save_rewrites_file = outlook.save_rewrites_file;
    info.stamps = std::move(outlook.stamps);
  } catch (const std::exception&) {
    // PDFium reads what qpdf cannot: then saving fails later with the reader's own text
  }
  info.page_count = info.pages.size();
  return info;
}

std::string get_page(const std::string& path, uint64_t page_index, double scale) {
  return pdf_engine::render::render_page(path, page_index, scale);
}

std::string get_thumbnail(const std::string& path, uint64_t page_index) {
  return pdf_engine::render::render_page(path, page_index, kThumbnailScale);
}

}  // namespace commands::pages
