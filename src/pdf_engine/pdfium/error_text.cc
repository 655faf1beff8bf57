/*
 * Turns a PDFium error code into a fixed sentence with a single switch, leaving the wording of
 * other codes to the caller.
 */
#include "pdf_engine/pdfium/error_text.h"

#include "pdf_engine/pdfium/api.h"

namespace pdf_engine::pdfium {

std::string error_text(unsigned long code, const std::string& fallback) {
  switch (code) {
    case FPDF_ERR_UNKNOWN: return "Unknown error";
    case FPDF_ERR_FILE: return "File not found or could not be opened";
    case FPDF_ERR_FORMAT: return "File not in PDF format or corrupted";
    case FPDF_ERR_PASSWORD: return "Password required or incorrect password";
    case FPDF_ERR_SECURITY: return "Unsupported security scheme";
    case FPDF_ERR_PAGE: return "Page not found or content error";
    // FPDF_ERR_SUCCESS lands here too, so a failed call with code 0 still gets a text.
    default: return fallback;
  }
}

}  // namespace pdf_engine::pdfium
