/*
 * Sets the Hidden flag on matching annotations and keeps their handles open with the old flags,
 * which the destructor puts back. The page and the function table must therefore outlive the
 * object.
 */
#include "pdf_engine/render/hidden_annotations.h"

namespace pdf_engine::render {

HiddenAnnotations::HiddenAnnotations(const pdfium::Api& api, pdfium::FPDF_PAGE page,
                                     const char* key)
    : api_(api) {
  if (!api.FPDFPage_GetAnnotCount || !api.FPDFPage_GetAnnot || !api.FPDFPage_CloseAnnot ||
      !api.FPDFAnnot_HasKey || !api.FPDFAnnot_GetFlags || !api.FPDFAnnot_SetFlags) {
    return;
  }
  const int n = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < n; ++i) {
    pdfium::FPDF_ANNOTATION annot = api.FPDFPage_GetAnnot(page, i);
    if (!annot) continue;
    const int flags = api.FPDFAnnot_GetFlags(annot);
    // Old flags 4 become 6 with Hidden's bit 2, and 4 is what gets stored. If setting fails, the
    // handle is closed at once.
    if (api.FPDFAnnot_HasKey(annot, key) &&
        api.FPDFAnnot_SetFlags(annot, flags | pdfium::FPDF_ANNOT_FLAG_HIDDEN)) {
      hidden_.emplace_back(annot, flags);
    } else {
      api.FPDFPage_CloseAnnot(annot);
    }
  }
}

HiddenAnnotations::~HiddenAnnotations() {
  for (const auto& [annot, flags] : hidden_) {
    api_.FPDFAnnot_SetFlags(annot, flags);
    api_.FPDFPage_CloseAnnot(annot);
  }
}

}  // namespace pdf_engine::render
